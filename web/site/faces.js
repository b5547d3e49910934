// Installed fonts: the browser's list of families, and the face a style
// chooses among a family's faces.
import { page, setStatus, $ } from './state.js';
import { storedSettings, saveSettings } from './settings.js';
import { remembered, fontChosen } from './fonts.js';

// ---- choosing the face of an installed family ----
//
// The command line and the desktop program ask fontconfig for the family with
// the style's weight (regular 80 or bold 200 on fontconfig's scale) and slant
// (roman 0 or italic 100); fontconfig takes the face nearest in slant, then in
// weight, then in width. The page ranks the family's faces the same way, from
// the same numbers fontconfig reads: the OS/2 table's weight and width
// classes, the slant from the style name or else the italic bits.

// OpenType weight class to fontconfig's weight, as fontconfig maps it.
const WEIGHT_MAP = [[0, 0], [100, 0], [200, 40], [300, 50], [350, 55], [380, 75], [400, 80], [500, 100], [600, 180],
  [700, 200], [800, 205], [900, 210], [1000, 215]];
const WIDTHS = [50, 63, 75, 87, 100, 113, 125, 150, 200];
// Style-name words fontconfig knows, for a face without an OS/2 table.
const WEIGHT_WORDS = [['thin', 0], ['extralight', 40], ['ultralight', 40], ['demilight', 55], ['semilight', 55],
  ['light', 50], ['book', 75], ['regular', 80], ['normal', 80], ['medium', 100], ['demibold', 180], ['demi', 180],
  ['semibold', 180], ['extrabold', 205], ['superbold', 205], ['ultrabold', 205], ['bold', 200], ['ultrablack', 215],
  ['superblack', 215], ['extrablack', 215], ['ultra', 205], ['black', 210], ['heavy', 210]];
const WIDTH_WORDS = [['ultracondensed', 50], ['extracondensed', 63], ['semicondensed', 87], ['condensed', 75],
  ['ultraexpanded', 200], ['extraexpanded', 150], ['semiexpanded', 113], ['expanded', 125]];

function fontconfigWeight(weightClass) {
  let w = weightClass;
  if (w >= 1 && w <= 9) w *= 100;
  if (!(w >= 1 && w <= 1000)) return null;
  for (let i = 1; i < WEIGHT_MAP.length; i++) {
    const [x1, y1] = WEIGHT_MAP[i];
    if (w <= x1) {
      const [x0, y0] = WEIGHT_MAP[i - 1];
      return y0 + ((w - x0) * (y1 - y0)) / (x1 - x0);
    }
  }
  return 215;
}

function styleWord(style, words) {
  const s = style.toLowerCase().replace(/[\s_-]/g, '');
  const found = words.find(([word]) => s.includes(word));
  return found ? found[1] : null;
}

// The OS/2 table's weight and width classes and fsSelection, and head's
// macStyle, read from the few bytes that hold them (a face's file can be
// large): null where the file has no such table or is not an sfnt.
async function sfntNumbers(blob) {
  const read = async (at, n) => new DataView(await blob.slice(at, at + n).arrayBuffer());
  let base = 0;
  let head = await read(0, 12);
  if (head.byteLength < 12) return null;
  if (head.getUint32(0) === 0x74746366) {
    // A collection: the first face's tables. A face of a collection comes
    // with the whole file; its faces are one weight and slant in the
    // collections this reads (one per weight, a face per language).
    base = (await read(12, 4)).getUint32(0);
    head = await read(base, 12);
    if (head.byteLength < 12) return null;
  }
  const tables = head.getUint16(4);
  const dir = await read(base + 12, tables * 16);
  const out = { weightClass: null, widthClass: null, fsSelection: null, macStyle: null };
  for (let i = 0; i + 16 <= dir.byteLength; i += 16) {
    const tag = dir.getUint32(i);
    const offset = dir.getUint32(i + 8);
    if (tag === 0x4f532f32) { // 'OS/2'
      const os2 = await read(offset, 64);
      if (os2.byteLength >= 64) {
        out.weightClass = os2.getUint16(4);
        out.widthClass = os2.getUint16(6);
        out.fsSelection = os2.getUint16(62);
      }
    } else if (tag === 0x68656164) { // 'head'
      const h = await read(offset, 46);
      if (h.byteLength >= 46) out.macStyle = h.getUint16(44);
    }
  }
  return out;
}

// A face's slant, weight and width on fontconfig's scales.
const traitsOf = new WeakMap();

async function faceTraits(face) {
  if (traitsOf.has(face)) return traitsOf.get(face);
  let numbers = null;
  try {
    numbers = await sfntNumbers(await face.blob());
  } catch {
    // unreadable: the style name alone
  }
  const style = face.style || '';
  let weight = numbers && numbers.weightClass !== null ? fontconfigWeight(numbers.weightClass) : null;
  if (weight === null) weight = styleWord(style, WEIGHT_WORDS) ?? 80;
  let width = numbers && numbers.widthClass >= 1 && numbers.widthClass <= 9 ? WIDTHS[numbers.widthClass - 1] : null;
  if (width === null) width = styleWord(style, WIDTH_WORDS) ?? 100;
  let slant;
  if (/oblique/i.test(style)) slant = 110;
  else if (/italic|kursiv/i.test(style)) slant = 100;
  else if (numbers && numbers.fsSelection !== null) slant = numbers.fsSelection & (1 | 512) ? 100 : 0;
  else slant = numbers && numbers.macStyle & 2 ? 100 : 0;
  const traits = { slant, weight, width };
  traitsOf.set(face, traits);
  return traits;
}

// The face the style asks for: nearest in slant, then weight, then width; of
// faces alike in all three, the first the browser listed.
async function faceForStyle(faces, style) {
  const want = { slant: /italic/i.test(style) ? 100 : 0, weight: /bold/i.test(style) ? 200 : 80, width: 100 };
  let best = null;
  let bestScore = null;
  for (const face of faces) {
    const t = await faceTraits(face);
    const score = [Math.abs(t.slant - want.slant), Math.abs(t.weight - want.weight), Math.abs(t.width - want.width)];
    const differs = bestScore === null ? -1 : score.findIndex((v, i) => v !== bestScore[i]);
    if (bestScore === null || (differs >= 0 && score[differs] < bestScore[differs])) {
      best = face;
      bestScore = score;
    }
  }
  return best;
}

// Whether the browser listed them; a project opening a family chooses it
// itself, rather than the family remembered from the last visit.
export async function loadInstalledFonts({ remember = true, quiet = false } = {}) {
  // quiet: asked for behind a question of its own, whose status stays.
  if (!quiet) setStatus('Asking for the installed fonts\u2026');
  let fonts;
  try {
    fonts = await window.queryLocalFonts();
  } catch (e) {
    if (!quiet) setStatus(`The installed fonts are not available: ${e.message}`, 'error');
    return false;
  }
  if (fonts.length === 0) {
    if (!quiet) setStatus('The browser listed no installed fonts (permission refused?).', 'error');
    return false;
  }
  page.localFamilies = new Map();
  for (const f of fonts) {
    if (!page.localFamilies.has(f.family)) page.localFamilies.set(f.family, []);
    page.localFamilies.get(f.family).push(f);
  }
  const families = [...page.localFamilies.keys()].sort((a, b) => a.localeCompare(b));
  const select = $('installed-font');
  select.replaceChildren(new Option('(choose a family)', ''), ...families.map((f) => new Option(f, f)));
  select.disabled = false;
  const remembered = storedSettings().installedFamily;
  if (remember && remembered && page.localFamilies.has(remembered)) {
    select.value = remembered;
    chooseFamily();
  }
  if (!quiet) setStatus(`${families.length} installed families.`);
  return true;
}

// Each choice of family or style picks the face anew; a later choice wins
// over an earlier one still reading its faces.
let faceChoice = 0;

export async function chooseFamily() {
  const family = $('installed-font').value;
  const faceSelect = $('installed-face');
  const choice = ++faceChoice;
  if (!family || !page.localFamilies) {
    faceSelect.replaceChildren();
    faceSelect.disabled = true;
    delete document.body.dataset.faceChosen;
    return;
  }
  const faces = page.localFamilies.get(family);
  const face = await faceForStyle(faces, $('style').value);
  if (choice !== faceChoice) return;
  faceSelect.replaceChildren(...faces.map((f) => new Option(f.style, f.postscriptName)));
  faceSelect.disabled = page.busy;
  faceSelect.value = face.postscriptName;
  chooseFace();
  saveSettings();
  // For scripts that drive the page: the face for this family and style is chosen.
  document.body.dataset.faceChosen = `${family}|${$('style').value}`;
}

export function chooseFace() {
  const family = $('installed-font').value;
  const face = page.localFamilies.get(family).find((f) => f.postscriptName === $('installed-face').value);
  if (!face) return;
  page.font = {
    id: ++page.fontsChosen,
    // The face's own file: its bytes are what --font-file would read.
    fileName: `${face.postscriptName}.ttf`,
    label: `${face.fullName} (installed)`,
    bytes: remembered(async () => new Uint8Array(await (await face.blob()).arrayBuffer())),
    // The command line finds the same face from the family and the style.
    ref: { font: family },
  };
  fontChosen();
}
