// The panels' drawing helpers. A text is written only when it changed: a
// message with role="alert" rewritten unchanged would be read out again.
export function setText(el, text) {
  if (el.textContent !== text) el.textContent = text;
}

// A message under a form: its text, and the "ok" look when it reports success.
export function setMessage(el, { text, ok }) {
  el.className = ok ? 'message ok' : 'message';
  setText(el, text);
}
