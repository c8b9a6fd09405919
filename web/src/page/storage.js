// What survives a reload: the game, the analysis board, the mode and the
// settings, as one JSON record in localStorage.
const KEY = 'ostrel.page';

export function load() {
  try {
    return JSON.parse(localStorage.getItem(KEY)) ?? {};
  } catch {
    return {}; // no storage (private window) or a record from an older page
  }
}

export function save(record) {
  try {
    localStorage.setItem(KEY, JSON.stringify(record));
  } catch {
    // full or forbidden: the page works on without it
  }
}
