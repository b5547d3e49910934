// The project's fixes and their conflicts with the font's new drawing.
import { page, $, setStatus, shown } from './state.js';

// ---- projects ----
//
// A project (.fcproj) keeps the settings, the font's name (a family, or a
// font file's path) and the glyphs fixed by hand; the command line converts
// the same file (--project). The page reads and writes it through the
// converter. A page reaches no file but those a person gives it, so the
// files a project names are chosen again here.

export const MAX_PROJECT_BYTES = 4 * 1024 * 1024;
const NO_PROJECT = $('project-info').innerHTML;

// The options a conversion takes for the project's fixes: each conflict's
// choice, as the person made it.
export function projectOptions() {
  if (!page.project) return {};
  const keepFixes = [];
  const dropFixes = [];
  for (const [code, choice] of page.project.choices) (choice === 'keep' ? keepFixes : dropFixes).push(code);
  return { project: page.project.file, keepFixes, dropFixes };
}

export function droppedFixes() {
  return page.project ? [...page.project.choices].filter(([, c]) => c === 'drop').map(([code]) => code) : [];
}

// After a conversion: the fixes dropped for the new drawing leave the project.
export function conversionDone() {
  if (!page.project) return;
  for (const code of droppedFixes()) {
    page.project.file.drop(code);
    page.project.choices.delete(code);
  }
  showProject();
}

// "65-66, 176"
function codesText(codes) {
  const sorted = [...codes].sort((a, b) => a - b);
  const parts = [];
  for (let i = 0; i < sorted.length; i++) {
    let j = i;
    while (j + 1 < sorted.length && sorted[j + 1] === sorted[j] + 1) j++;
    parts.push(j > i ? `${sorted[i]}-${sorted[j]}` : String(sorted[i]));
    i = j;
  }
  return parts.join(', ');
}

export function showProject() {
  const info = $('project-info');
  $('close-project').hidden = !page.project;
  if (!page.project) {
    info.innerHTML = NO_PROJECT;
    delete document.body.dataset.project;
    return;
  }
  const dropped = droppedFixes();
  const codes = page.project.file.fixes.map((f) => f.code).filter((c) => !dropped.includes(c));
  const name = document.createElement('strong');
  name.textContent = page.project.name;
  info.replaceChildren(name, ': ', codes.length === 0 ? 'no fixed glyphs'
    : `${codes.length} fixed glyph${codes.length === 1 ? '' : 's'} (code${codes.length === 1 ? '' : 's'} ${codesText(codes)})`);
  // For scripts that drive the page: the project open now.
  document.body.dataset.project = page.project.name;
}

// ---- conflicts: fixes the font now draws otherwise ----

export function conflictStatus(conflicts) {
  const n = conflicts.length;
  return `${n === 1 ? 'One fix conflicts' : `${n} fixes conflict`} with this conversion, and nothing was converted: ` +
    'keep each fix or take the new drawing, then Convert.';
}

function choicesStatus() {
  const left = [...$('conflict-list').children].filter((li) => !page.project || !page.project.choices.has(Number(li.dataset.code)));
  if (left.length === 0) setStatus('Each conflict has its choice: press Convert.');
  else setStatus(`${left.length} of the conflicts still ${left.length === 1 ? 'needs' : 'need'} a choice.`);
}

// Both pictures share the rows against the baseline, so that they stand
// level with each other; the baseline is the red line.
// A conflict's picture, in the rows both pictures share (level on the
// baseline, as the converter places them), the baseline marked.
function drawFixPicture(canvas, picture, widest) {
  const rows = Math.max(1, picture.height);
  const cell = Math.max(4, Math.min(12, Math.floor(150 / Math.max(rows, widest, 1))));
  canvas.width = Math.max(1, picture.width) * cell + 1;
  canvas.height = rows * cell + 1;
  const g = canvas.getContext('2d');
  for (let y = 0; y < picture.height; y++) {
    for (let x = 0; x < picture.width; x++) {
      g.fillStyle = picture.ink[y * picture.width + x] ? '#000000' : '#ffffff';
      g.fillRect(x * cell, y * cell, cell, cell);
    }
  }
  g.strokeStyle = '#c8c8c8';
  g.lineWidth = 1;
  g.beginPath();
  for (let x = 0; x <= picture.width; x++) { g.moveTo(x * cell + 0.5, 0); g.lineTo(x * cell + 0.5, canvas.height); }
  for (let y = 0; y <= rows; y++) { g.moveTo(0, y * cell + 0.5); g.lineTo(canvas.width, y * cell + 0.5); }
  g.stroke();
  g.strokeStyle = '#d32f2f';
  g.lineWidth = 2;
  g.beginPath();
  g.moveTo(0, picture.baseline * cell + 0.5);
  g.lineTo(canvas.width, picture.baseline * cell + 0.5);
  g.stroke();
}

function conflictItem(conflict) {
  const code = conflict.code;
  const li = document.createElement('li');
  li.dataset.code = String(code);
  const reason = document.createElement('p');
  reason.className = 'reason';
  const shown = page.converter.decodeText(new Uint8Array([code]), Number($('codepage').value)).trim();
  reason.textContent = `Code ${code}${shown ? ` (${shown})` : ''}: ${conflict.reason}`;
  const pictures = document.createElement('div');
  pictures.className = 'pictures';
  const { level } = conflict;
  const widest = Math.max(level.fixed.width, level.drawn ? level.drawn.width : 0);
  for (const [picture, caption] of [[level.drawn, 'Drawn now'], [level.fixed, 'Your fix']]) {
    const figure = document.createElement('figure');
    const label = document.createElement('figcaption');
    label.textContent = caption;
    figure.append(label);
    if (picture) {
      const canvas = document.createElement('canvas');
      canvas.setAttribute('role', 'img');
      canvas.setAttribute('aria-label', `Code ${code}: ${caption.toLowerCase()}`);
      drawFixPicture(canvas, picture, widest);
      figure.append(canvas);
    } else {
      const none = document.createElement('span');
      none.className = 'note';
      none.textContent = 'not in the range now';
      figure.append(none);
    }
    pictures.append(figure);
  }
  const choice = document.createElement('div');
  choice.className = 'choice';
  choice.setAttribute('role', 'radiogroup');
  choice.setAttribute('aria-label', `Code ${code}`);
  for (const [value, text] of [['keep', 'Keep my fix'], ['drop', 'Take the new drawing']]) {
    const label = document.createElement('label');
    label.className = 'check';
    const input = document.createElement('input');
    input.type = 'radio';
    input.name = `fix-${code}`;
    input.value = value;
    input.checked = !!page.project && page.project.choices.get(code) === value;
    input.addEventListener('change', () => {
      if (!page.project || !input.checked) return;
      page.project.choices.set(code, value);
      showProject();
      choicesStatus();
    });
    label.append(input, ` ${text}`);
    choice.append(label);
  }
  li.append(reason, pictures, choice);
  return li;
}

export function showConflicts(conflicts) {
  $('conflict-list').replaceChildren(...conflicts.map(conflictItem));
  $('conflicts').hidden = conflicts.length === 0;
}

export function chooseAllFixes(choice) {
  if (!page.project) return;
  for (const li of $('conflict-list').children) {
    const code = Number(li.dataset.code);
    page.project.choices.set(code, choice);
    for (const input of li.querySelectorAll('input[type="radio"]')) input.checked = input.value === choice;
  }
  showProject();
  choicesStatus();
}
