// The page's glyph editor: the glyph chosen from the table, enlarged; a
// click toggles a pixel, a drag paints, Wider and Narrower change its width,
// Copy and Paste carry a glyph's pixels to another, Undo and Redo step
// through the edits. The commands are the desktop program's Preview's,
// made by the converter's table editor; the page shows what it makes.

const $ = (id) => document.getElementById(id);
const CELL = 14;

let converter = null;
let editor = null;     // the converter's TableEditor of the table shown
let changed = null;    // called with the table's bytes after each edit
let stroke = null;     // { glyph, ink, cells: Set } while a drag paints
let glyphEdited = false;

function glyphIndex() {
  return Number($('edit-glyph').value || 0);
}

function draw() {
  const canvas = $('edit-canvas');
  const g = editor ? editor.glyph(glyphIndex()) : null;
  if (!g) {
    canvas.width = 0;
    canvas.height = 0;
    return;
  }
  canvas.width = g.width * CELL + 1;
  canvas.height = g.height * CELL + 1;
  const c = canvas.getContext('2d');
  c.fillStyle = '#c0c0c0';
  c.fillRect(0, 0, canvas.width, canvas.height);
  for (let y = 0; y < g.height; y++) {
    for (let x = 0; x < g.width; x++) {
      let ink = g.ink[y * g.width + x] === 1;
      if (stroke && stroke.cells.has(`${x},${y}`)) ink = stroke.ink;
      c.fillStyle = ink ? '#000' : '#fff';
      c.fillRect(x * CELL + 1, y * CELL + 1, CELL - 1, CELL - 1);
    }
  }
  canvas.setAttribute('aria-label', `Glyph ${g.code}, ${g.width} x ${g.height} pixels: click a pixel to toggle it`);
}

function showState(state) {
  const editable = !!state && state.editable;
  for (const id of ['edit-undo']) $(id).disabled = !state || !state.canUndo;
  $('edit-redo').disabled = !state || !state.canRedo;
  for (const id of ['edit-wider', 'edit-narrower']) $(id).disabled = !editable || !state.widthsChange;
  $('edit-copy').disabled = !editor;
  $('edit-paste').disabled = !editable || !state.hasCopy;
  $('edit-note').textContent = state && !state.editable ? state.refusal : '';
}

// After a command: the table's new bytes go to the page when it changed them.
function made(state) {
  showState(state);
  if (state.changed === false) return;
  glyphEdited = state.edited;
  draw();
  changed(editor.text());
}

function pixelAt(event) {
  const rect = $('edit-canvas').getBoundingClientRect();
  return { x: Math.floor((event.clientX - rect.left - 1) / CELL), y: Math.floor((event.clientY - rect.top - 1) / CELL) };
}

function wire() {
  $('edit-glyph').addEventListener('change', draw);
  const canvas = $('edit-canvas');
  canvas.addEventListener('pointerdown', (e) => {
    if (!editor) return;
    const { x, y } = pixelAt(e);
    const g = editor.glyph(glyphIndex());
    if (!g || x < 0 || y < 0 || x >= g.width || y >= g.height) return;
    editor.beginStroke(glyphIndex(), x, y);
    stroke = { ink: g.ink[y * g.width + x] !== 1, cells: new Set([`${x},${y}`]) };
    canvas.setPointerCapture(e.pointerId);
    draw();
  });
  canvas.addEventListener('pointermove', (e) => {
    if (!stroke) return;
    const { x, y } = pixelAt(e);
    if (stroke.cells.has(`${x},${y}`)) return;
    editor.strokeTo(x, y);
    stroke.cells.add(`${x},${y}`);
    draw();
  });
  const end = () => {
    if (!stroke) return;
    stroke = null;
    made(editor.endStroke());
    draw();
  };
  canvas.addEventListener('pointerup', end);
  canvas.addEventListener('pointercancel', end);
  $('edit-undo').addEventListener('click', () => made(editor.undo()));
  $('edit-redo').addEventListener('click', () => made(editor.redo()));
  $('edit-wider').addEventListener('click', () => made(editor.changeWidth(glyphIndex(), 1)));
  $('edit-narrower').addEventListener('click', () => made(editor.changeWidth(glyphIndex(), -1)));
  $('edit-copy').addEventListener('click', () => showState(editor.copy(glyphIndex())));
  $('edit-paste').addEventListener('click', () => made(editor.paste(glyphIndex())));
}

export function setupGlyphEditor(conv, onChange) {
  converter = conv;
  changed = onChange;
  wire();
  editTable(null);
}

// The table to edit (its bytes in the code page), or none. `keep`: the
// same table typed on, the glyph chosen stays.
export function editTable(bytes, codePage = 1252, { keep = false } = {}) {
  const chosen = glyphIndex();
  if (editor) editor.dispose();
  editor = null;
  stroke = null;
  if (!keep) glyphEdited = false;
  const list = $('edit-glyph');
  list.replaceChildren();
  if (bytes) {
    editor = converter.tableEditor(bytes, { codePage });
    for (let k = 0; k < editor.state.glyphs; k++) {
      const g = editor.glyph(k);
      const option = document.createElement('option');
      option.value = String(k);
      const shown = g.code >= 33 ? converter.decodeText(Uint8Array.of(g.code), codePage) : '';
      option.textContent = `${g.code}${shown ? ` (${shown})` : ''}`;
      list.append(option);
    }
    if (keep && chosen < editor.state.glyphs) list.value = String(chosen);
  }
  $('glyph-editor').hidden = !editor;
  showState(editor ? editor.state : null);
  draw();
}

// Whether the glyphs were edited here since the table was made.
export function glyphsEdited() {
  return glyphEdited;
}
