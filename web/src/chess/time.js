// The page's time source for the clocks. A test may add to ostrelTimeShift
// to make minutes pass at once; nothing else sets it.
export const now = () => performance.now() + (globalThis.ostrelTimeShift ?? 0);
