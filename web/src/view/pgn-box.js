// The PGN box's Copy and Download buttons. say(text) tells the player where
// the text went; render() draws it.
export function pgnButtons($, say, render) {
  $('copy-pgn').addEventListener('click', async () => {
    $('pgn').select();
    try {
      await navigator.clipboard.writeText($('pgn').value);
      say('The PGN is on the clipboard.');
    } catch {
      say('The PGN is selected: copy it with Ctrl+C.');
    }
    render();
  });
  $('download-pgn').addEventListener('click', () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([$('pgn').value], { type: 'application/x-chess-pgn' }));
    link.download = 'ostrel-game.pgn';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  });
}
