// A link that holds what is looked at, in the URL's fragment (never sent to
// a server): "#fen=<FEN>" for a position, "#pgn=<PGN>&ply=<n>" for a game
// and the half-move shown. The FEN's spaces become "_" so it stays readable.
//
//   shareFragment({ fen }) | shareFragment({ pgn, ply }) -> '#fen=...'
//   readFragment(location.hash) -> { fen } | { pgn, ply } | null
//   sharedOf(tree, view, pgn) -> what to share of a tree shown at view

// The tags with nothing in them are left out of a link: it stays short.
const EMPTY_TAG = /^\[\w+ "(\?|\?\?\?\?\.\?\?\.\?\?|-)"\]\n/gm;

export function shareFragment(shared) {
  if (shared.fen) return `#fen=${encodeURIComponent(shared.fen.trim().replace(/\s+/g, '_')).replace(/%2F/g, '/')}`;
  const ply = Number.isInteger(shared.ply) ? `&ply=${shared.ply}` : '';
  return `#pgn=${encodeURIComponent(shared.pgn.replace(EMPTY_TAG, '').trim())}${ply}`;
}

export function readFragment(hash) {
  const text = (hash ?? '').replace(/^#/, '');
  const params = new URLSearchParams(text.replace(/\+/g, '%2B'));
  try {
    const fen = params.get('fen');
    if (fen) return { fen: fen.replace(/_/g, ' ').trim() };
    const pgn = params.get('pgn');
    if (pgn) {
      const ply = Number(params.get('ply'));
      return { pgn, ply: Number.isInteger(ply) && params.has('ply') && ply >= 0 ? ply : null };
    }
  } catch {
    return null;
  }
  return null;
}

// A tree with moves is shared as its game, with the half-move shown when it
// is on the main line; a position alone as its FEN.
export function sharedOf(tree, view, pgn) {
  if (tree.root.children.length === 0) return { fen: tree.root.fen };
  return { pgn, ply: tree.isMain(view) ? tree.path(view).length - 1 : null };
}
