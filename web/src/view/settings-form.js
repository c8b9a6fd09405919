// The Settings panel's form: the engine's options as fields (its tuning
// folded under Advanced), each change sent to the engine and kept, and the
// page's own settings (the evaluation in Play, the board's look, auto-queen,
// premoves), each kept with the others.
import { isTuning } from '../page/settings.js';

function advancedFold() {
  const fold = document.createElement('details');
  fold.id = 'advanced';
  fold.className = 'advanced';
  const summary = document.createElement('summary');
  summary.textContent = 'Advanced: the engine’s tuning';
  const note = document.createElement('p');
  note.className = 'note';
  note.textContent =
    'The mobility and king-attack percentages change the engine’s character, not only its strength: ' +
    'raise its own mobility and attack for a livelier, more aggressive player; raise the opponent’s for a more careful, ' +
    'defensive one. At 100 each the engine plays as it was tuned. The LMR and futility figures prune its search: ' +
    'at their defaults it searches as it was tested.';
  fold.append(summary, note);
  return fold;
}

// Builds the form; values maps option names to the values chosen before.
// send(line) gives a "setoption" line to the engine; changed(values) stores.
export function buildOptions(form, options, values, send, changed) {
  form.replaceChildren();
  const fold = advancedFold();
  for (const o of options) {
    const place = isTuning(o) ? fold : form;
    const id = `opt-${o.name.replace(/\W/g, '-')}`;
    if (o.type === 'spin') {
      const label = document.createElement('label');
      label.htmlFor = id;
      label.append(`${o.name} `);
      const range = document.createElement('span');
      range.className = 'range';
      range.textContent = `(${o.min} to ${o.max}, default ${o.def})`;
      label.append(range);
      const input = document.createElement('input');
      Object.assign(input, { id, type: 'number', min: o.min, max: o.max, value: values[o.name] ?? o.def, step: 1 });
      input.dataset.option = o.name;
      input.dataset.default = o.def;
      input.addEventListener('change', () => {
        const v = Math.round(Number(input.value));
        const clamped = Math.min(Number(o.max), Math.max(Number(o.min), Number.isFinite(v) ? v : Number(o.def)));
        input.value = clamped;
        values[o.name] = clamped;
        send(`setoption name ${o.name} value ${clamped}`);
        changed(values);
      });
      label.append(input);
      place.append(label);
    } else if (o.type === 'button') {
      const button = document.createElement('button');
      Object.assign(button, { id, type: 'button', textContent: o.name });
      button.addEventListener('click', () => send(`setoption name ${o.name}`));
      place.append(button);
    }
  }
  if (fold.querySelector('input')) form.append(fold);
  for (const [name, value] of Object.entries(values))
    if (options.some((o) => o.name === name && o.type === 'spin' && String(value) !== o.def))
      send(`setoption name ${name} value ${value}`);
}

export function resetOptions(form, values, send, changed) {
  for (const input of form.querySelectorAll('input[data-option]')) {
    input.value = input.dataset.default;
    delete values[input.dataset.option];
    send(`setoption name ${input.dataset.option} value ${input.value}`);
  }
  changed(values);
}

// The page's own settings: settings() gives the record they are kept in
// (the page's state holds a new one once a stored game is read back),
// changed() is called after each.
export function pageSettings($, { settings, changed }) {
  $('show-eval-play').addEventListener('change', (e) => {
    settings().showEvalInPlay = e.target.checked;
    changed();
  });
  for (const [id, key, read] of [
    ['auto-queen', 'autoQueen', (e) => e.checked],
    ['premoves', 'premoves', (e) => e.checked],
    ['coordinates', 'coordinates', (e) => e.checked],
    ['board-look', 'boardLook', (e) => e.value],
    ['page-theme', 'theme', (e) => e.value],
  ]) {
    $(id).addEventListener('change', (e) => {
      settings()[key] = read(e.target);
      changed();
    });
  }
}
