// Hostile PGN text of a given length: what a reader that backtracks, nests
// without bound or rescans would take much longer than linear time on.
//   hostileTexts(length) -> [[name, text], ...]
export const MB = 1 << 20;

export function hostileTexts(length) {
  const fill = (unit) => unit.repeat(Math.ceil(length / unit.length));
  return [
    ['an unclosed comment', `1. e4 {${fill('a')}`],
    ['an unclosed tag value', `[Event "${fill('x')}`],
    ['opening parentheses', `1. e4 ${fill('(')}`],
    ['closing parentheses', `1. e4 ${fill(')')}`],
    ['half-open commands in a comment', `1. e4 {${fill('[%clk ')}} *`],
    ['glyphs', `1. e4 ${fill('$1 ')} *`],
    ['one long word', fill('a')],
    ['a side line repeated', `1. e4 ${fill('(1. d4) ')} *`],
    ['moves to and fro', `1. Nf3 Nf6 ${fill('Ng1 Ng8 Nf3 Nf6 ')} *`],
    ['line comments', fill(';x\n')],
    ['tiny games', fill('[E "x"] *\n')],
  ];
}
