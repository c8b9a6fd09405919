// PGN text read in one pass: the tokens of a file (tags, move words, move
// numbers, results, comments, NAGs, parentheses), split into its games.
// Every scan moves forward only, so a file of any size, broken or hostile,
// costs time in proportion to its length. Errors are PgnError with the line
// and column where the trouble starts.
//
//   tokenize(text)   -> [{ type, text, at }]  (type: tag, word, comment, nag, open, close, result)
//   splitGames(text) -> [{ headers, tokens }]  one entry per game of the file
//   where(text, at)  -> "line L, column C"
//   readComment(raw) -> { comment, clock, eval, shapes }  the [%...] commands taken out

export class PgnError extends Error {}

export const RESULTS = ['1-0', '0-1', '1/2-1/2', '*'];

// The annotation glyphs written after a move, as their NAG numbers.
export const GLYPHS = { '!': 1, '?': 2, '!!': 3, '??': 4, '!?': 5, '?!': 6 };

const SPACE = /\s/;
const ENDS_WORD = new Set(['{', '}', '(', ')', '[', ']', ';', '"']);

export function where(text, at) {
  let line = 1,
    start = 0;
  for (let i = text.indexOf('\n'); i >= 0 && i < at; i = text.indexOf('\n', i + 1)) {
    line++;
    start = i + 1;
  }
  return `line ${line}, column ${at - start + 1}`;
}

const fail = (text, at, what) => {
  throw new PgnError(`${where(text, at)}: ${what}`);
};

// The tokens of text. A tag is { type: 'tag', name, value }.
export function tokenize(text) {
  const tokens = [];
  const n = text.length;
  let i = text.charCodeAt(0) === 0xfeff ? 1 : 0;
  while (i < n) {
    const c = text[i];
    const at = i;
    if (SPACE.test(c)) i++;
    else if (c === '%' && (i === 0 || text[i - 1] === '\n')) i = lineEnd(text, i);
    else if (c === ';') {
      const end = lineEnd(text, i);
      tokens.push({ type: 'comment', text: text.slice(i + 1, end), at });
      i = end;
    } else if (c === '{') {
      const end = text.indexOf('}', i + 1);
      if (end < 0) fail(text, at, 'a comment opened with "{" is not closed with "}"');
      tokens.push({ type: 'comment', text: text.slice(i + 1, end), at });
      i = end + 1;
    } else if (c === '[') i = readTag(text, i, tokens);
    else if (c === '(' || c === ')') {
      tokens.push({ type: c === '(' ? 'open' : 'close', text: c, at });
      i++;
    } else if (c === '}' || c === ']' || c === '"') fail(text, at, `a "${c}" with nothing open before it`);
    else {
      let end = i + 1;
      while (end < n && !SPACE.test(text[end]) && !ENDS_WORD.has(text[end])) end++;
      const word = text.slice(i, end);
      const type = /^\$\d+$/.test(word) ? 'nag' : RESULTS.includes(word) ? 'result' : 'word';
      tokens.push({ type, text: word, at });
      i = end;
    }
  }
  return tokens;
}

function lineEnd(text, i) {
  const end = text.indexOf('\n', i);
  return end < 0 ? text.length : end;
}

// [Name "value"], the value with \" and \\ escapes.
function readTag(text, start, tokens) {
  const name = /\[\s*([A-Za-z0-9_]+)\s*"/y;
  name.lastIndex = start;
  const head = name.exec(text);
  if (!head) fail(text, start, 'a tag that is not [Name "value"]');
  let value = '';
  let i = name.lastIndex;
  for (;;) {
    if (i >= text.length) fail(text, start, `the value of the tag ${head[1]} is not closed with a quote`);
    const c = text[i];
    if (c === '"') break;
    if (c === '\\' && i + 1 < text.length) {
      value += text[i + 1];
      i += 2;
    } else {
      value += c;
      i++;
    }
  }
  const close = /\s*\]/y;
  close.lastIndex = i + 1;
  if (!close.exec(text)) fail(text, start, `the tag ${head[1]} does not end with "]"`);
  tokens.push({ type: 'tag', name: head[1], value, at: start });
  return close.lastIndex;
}

// The games of text, each its tags and the tokens of its moves. A game ends
// with its result or where the next game's tags begin.
export function splitGames(text) {
  const games = [];
  let game = null;
  let moving = false;
  let depth = 0;
  for (const t of tokenize(text)) {
    if (!game || (t.type === 'tag' && moving)) {
      game = { headers: {}, tokens: [], at: t.at };
      games.push(game);
      moving = false;
      depth = 0;
    }
    if (t.type === 'tag' && !moving) {
      game.headers[t.name] = t.value;
      continue;
    }
    moving = true;
    game.tokens.push(t);
    if (t.type === 'open') depth++;
    else if (t.type === 'close') depth--;
    else if (t.type === 'result' && depth <= 0) game = null;
  }
  return games;
}

const BRUSHES = { G: 'green', R: 'red', B: 'blue', Y: 'yellow' };
export const BRUSH_LETTER = Object.fromEntries(Object.entries(BRUSHES).map(([k, v]) => [v, k]));

// A comment's text with the [%clk], [%eval], [%cal] and [%csl] commands
// taken out and read; any other command stays in the text as it was.
export function readComment(raw) {
  const found = { shapes: [] };
  let rest = '';
  let i = 0;
  for (;;) {
    const open = raw.indexOf('[%', i);
    const close = open < 0 ? -1 : raw.indexOf(']', open);
    if (close < 0) break;
    const [name, ...args] = raw
      .slice(open + 2, close)
      .trim()
      .split(/\s+/);
    if (command(name, args.join(' '), found)) rest += `${raw.slice(i, open)} `;
    else rest += raw.slice(i, close + 1);
    i = close + 1;
  }
  rest += raw.slice(i);
  const out = {};
  const comment = rest.replace(/\s+/g, ' ').trim();
  if (comment) out.comment = comment;
  if (found.clock) out.clock = found.clock;
  if (found.eval) out.eval = found.eval;
  if (found.shapes.length) out.shapes = found.shapes;
  return out;
}

function command(name, arg, found) {
  if (name === 'clk' && /^\d+:\d\d(:\d\d(\.\d+)?)?$/.test(arg)) found.clock = arg;
  else if (name === 'eval' && /^(#[+-]?\d+|[+-]?\d+(\.\d+)?)(,\d+)?$/.test(arg)) found.eval = arg;
  else if ((name === 'cal' || name === 'csl') && arg.split(',').every((s) => shape(s, name === 'cal'))) {
    for (const s of arg.split(',')) {
      const orig = s.slice(1, 3);
      found.shapes.push(
        name === 'cal' ? { brush: BRUSHES[s[0]], orig, dest: s.slice(3, 5) } : { brush: BRUSHES[s[0]], orig },
      );
    }
  } else return false;
  return true;
}

const shape = (s, arrow) => (arrow ? /^[GRBY][a-h][1-8][a-h][1-8]$/ : /^[GRBY][a-h][1-8]$/).test(s);
