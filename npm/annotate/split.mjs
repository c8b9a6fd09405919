// A PGN stream cut into games as it arrives, without holding the file:
// a game ends after its result (outside side lines) or where the next
// game's tags begin, as the page's reader splits a file. The same cut is
// made on the annotated output, so --resume and --merge count its games.
//
//   const cut = new GameSplitter();
//   for (const span of cut.push(chunk)) ...   // spans of text, in order
//   for (const span of cut.end()) ...
//   spans joined give back the input; a span with only white space in it is
//   the gap between games.
//
// An unclosed "{" would otherwise swallow the rest of the file: a line
// that opens a tag after an empty line ends the comment's game there.

const ENDS_WORD = new Set(['{', '}', '(', ')', '[', ']', ';', '"']);
const RESULTS = new Set(['1-0', '0-1', '1/2-1/2', '*']);
const TAG_LINE = /\n[ \t\r]*\n\[[A-Za-z0-9_]+[ \t]*"/y;
// Enough text past the scan for the look-ahead of a tag line and a result.
const MARGIN = 256;

const isSpace = (c) => c === ' ' || c === '\n' || c === '\r' || c === '\t' || c === '\f' || c === '\v';

export class GameSplitter {
  constructor() {
    this.text = '';
    this.i = 0; // scanned up to here
    this.resetGame();
  }

  resetGame() {
    this.state = 'moves'; // moves, brace, line, tag, value
    this.moved = false; // anything but tags and white space seen in this game
    this.depth = 0;
    this.word = -1; // where the word being read began
  }

  push(chunk) {
    this.text += chunk;
    return this.scan(MARGIN);
  }

  end() {
    const out = this.scan(0);
    const at = this.finishWord(this.text.length);
    if (at !== undefined) out.push(...this.cut(at));
    if (this.text) out.push(this.text);
    this.text = '';
    this.i = 0;
    return out;
  }

  cut(at) {
    const span = this.text.slice(0, at);
    this.text = this.text.slice(at);
    this.i -= at;
    this.resetGame();
    return span ? [span] : [];
  }

  // Reads up to margin characters before the end of the text held.
  scan(margin) {
    const out = [];
    while (this.i < this.text.length - margin) {
      const at = this.step();
      if (at !== undefined) out.push(...this.cut(at));
    }
    return out;
  }

  // Reads one character; returns where the game ends when it ends here.
  step() {
    const t = this.text;
    const c = t[this.i];
    if (this.state === 'brace') return this.inBrace(c);
    if (this.state === 'line') {
      if (c === '\n') this.state = 'moves';
      this.i++;
      return undefined;
    }
    if (this.state === 'tag' || this.state === 'value') return this.inTag(c);
    if (this.word >= 0) {
      if (!isSpace(c) && !ENDS_WORD.has(c)) {
        this.i++;
        return undefined;
      }
      const ended = this.finishWord(this.i);
      if (ended !== undefined) return ended;
    }
    return this.inMoves(c);
  }

  // A result outside side lines ends the game after it.
  finishWord(end) {
    if (this.word < 0) return undefined;
    const w = this.text.slice(this.word, end);
    this.word = -1;
    if (RESULTS.has(w) && this.depth <= 0) return end;
    return undefined;
  }

  inMoves(c) {
    const t = this.text;
    const lineStart = this.i === 0 || t[this.i - 1] === '\n';
    if (c === '[') {
      if (this.moved) return this.i;
      this.state = 'tag';
    } else if (isSpace(c)) {
      // white space
    } else if (c === '%' && lineStart) this.state = 'line';
    else {
      this.moved = true;
      if (c === '{') this.state = 'brace';
      else if (c === ';') this.state = 'line';
      else if (c === '(') this.depth++;
      else if (c === ')') this.depth--;
      else if (!ENDS_WORD.has(c)) this.word = this.i;
    }
    this.i++;
    return undefined;
  }

  inBrace(c) {
    if (c === '}') this.state = 'moves';
    else if (c === '\n') {
      TAG_LINE.lastIndex = this.i;
      if (TAG_LINE.test(this.text)) {
        const at = this.text.lastIndexOf('\n', TAG_LINE.lastIndex) + 1;
        this.i = at;
        return at;
      }
    }
    this.i++;
    return undefined;
  }

  // A tag's value ends at its quote (\" and \\ escaped), the tag at "]" or
  // at the line's end, whichever comes first.
  inTag(c) {
    if (c === '\n') this.state = 'moves';
    else if (this.state === 'tag') {
      if (c === '"') this.state = 'value';
      else if (c === ']') this.state = 'moves';
    } else if (c === '\\') this.i++;
    else if (c === '"') this.state = 'tag';
    this.i++;
    return undefined;
  }
}

// The games of a stream of text chunks: { text (the game, trimmed), raw
// (its span with the white space around it), line (where it starts) }.
export async function* games(chunks) {
  const cut = new GameSplitter();
  let line = 1;
  const spans = function* (list) {
    for (const raw of list) {
      const text = raw.trim();
      const lead = raw.length - raw.trimStart().length;
      const startLine = line + count(raw.slice(0, lead));
      line += count(raw);
      yield { text, raw, line: startLine };
    }
  };
  for await (const chunk of chunks) yield* spans(cut.push(chunk));
  yield* spans(cut.end());
}

function count(s) {
  let n = 0;
  for (let i = s.indexOf('\n'); i >= 0; i = s.indexOf('\n', i + 1)) n++;
  return n;
}
