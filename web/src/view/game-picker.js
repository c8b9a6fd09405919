// The choice among the games of a PGN file: a list shown when the text
// holds more than one, each game named by its players, event, date and
// result; picking one calls onPick with its number (from 0).
export function gameLabel(headers, index) {
  const value = (k) => (headers[k] && !/^\?+$/.test(headers[k]) ? headers[k] : null);
  const players = `${value('White') ?? '?'} – ${value('Black') ?? '?'}`;
  const where = [value('Event'), value('Date')?.replace(/\.\?\?/g, '')].filter(Boolean).join(', ');
  return `${index + 1}. ${players}${where ? ` (${where})` : ''}${value('Result') ? ` ${headers.Result}` : ''}`;
}

export function showGames(select, games, chosen, onPick) {
  select.hidden = games.length < 2;
  select.replaceChildren(...games.map((g, i) => new Option(gameLabel(g.headers, i), String(i), false, i === chosen)));
  select.onchange = () => onPick(Number(select.value));
}
