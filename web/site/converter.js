// Font Converter as an ES module, for the web page and for scripts (browser
// or Node):
//
//   import { createConverter } from './converter.js';
//   const fc = await createConverter();
//   const { bytes, tableName, warnings } = fc.convert(fontBytes, { size: 12, style: 'Bold' });
//   const { ok, summary, problems } = fc.check(includeBytes);
//
// convert() makes the bytes font-converter-cli --font-file writes for the same
// settings, with its warning lines; a setting the settings parser refuses
// throws an Error with its message, as the command line exits with it.
import createConverterModule from './converter-wasm.js';

const isNode = typeof process === 'object' && process !== null && !!(process.versions && process.versions.node);

// The settings convert() takes come from the module's settings schema
// (converter.settingsSchema: { key, kind, controls, field, option } each,
// kind 'text', 'flag' or 'list'), with the command line's option for each;
// anything left out takes the command line's default. Set once the module
// is loaded.
let textOptions = [];
let flagOptions = [];
// glyphs (the schema's list): ['128=U+00B0', '129-130=icons.ttf:U+F240-U+F241']
// (--glyph); glyphFonts: { 'icons.ttf': bytes } for the files they name;
// program: a BASIC source's bytes (or text) and programName (--range-from).
// tableFamily: the family a font file stands in for (a project's family
// this page cannot reach, converted from a file chosen for it): the table is
// named after it, as --project names it.
const OTHER_OPTIONS = ['fileName', 'glyphs', 'glyphFonts', 'program', 'programName', 'tableFamily'];
// project: a Project (openProject()) whose fixes the conversion applies, as
// --project does; a conflict stops it unless fixChoice ('keep' or 'drop', as
// --keep-fixes and --drop-fixes) or keepFixes and dropFixes (codes, a choice
// for each glyph) say what to do with it.
const FIX_OPTIONS = ['project', 'fixChoice', 'keepFixes', 'dropFixes'];

// What a project file may hold, as the command line reads one.
const MAX_PROJECT_BYTES = 4 * 1024 * 1024;

function toBytes(data, what) {
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  throw new TypeError(`${what} must be a Uint8Array, an ArrayBuffer or another typed array`);
}

function settingsFor(options) {
  if (options === undefined || options === null) options = {};
  if (typeof options !== 'object') throw new TypeError('options must be an object');
  const known = new Set([...textOptions, ...flagOptions, ...OTHER_OPTIONS, ...FIX_OPTIONS]);
  for (const key of Object.keys(options)) {
    if (!known.has(key)) throw new Error(`unknown option '${key}'`);
  }
  const settings = {};
  for (const key of textOptions) {
    // Texts stay as typed: the table's name repeats the size text.
    if (options[key] !== undefined && options[key] !== null) settings[key] = String(options[key]);
  }
  for (const key of flagOptions) settings[key] = Boolean(options[key]);
  if (options.glyphs !== undefined && options.glyphs !== null) {
    if (!Array.isArray(options.glyphs)) throw new TypeError('glyphs must be an array of texts');
    settings.glyphs = options.glyphs.map(String);
  }
  if (options.tableFamily) settings.tableFamily = String(options.tableFamily);
  if (options.glyphFonts) {
    settings.glyphFonts = {};
    for (const [name, bytes] of Object.entries(options.glyphFonts)) settings.glyphFonts[name] = toBytes(bytes, `glyphFonts['${name}']`);
  }
  if (options.program !== undefined && options.program !== null) {
    settings.program = typeof options.program === 'string' ? new TextEncoder().encode(options.program)
      : toBytes(options.program, 'program');
    if (options.programName !== undefined) settings.programName = String(options.programName);
  }
  if (options.project !== undefined && options.project !== null) {
    if (!(options.project instanceof Project) || !options.project.handle) throw new TypeError('project must be an open Project');
    settings.project = options.project.handle;
    if (options.fixChoice !== undefined && options.fixChoice !== null) {
      if (options.fixChoice !== 'keep' && options.fixChoice !== 'drop') throw new Error("fixChoice is 'keep' or 'drop'");
      settings.fixChoice = options.fixChoice;
    }
    for (const key of ['keepFixes', 'dropFixes']) {
      if (options[key] === undefined || options[key] === null) continue;
      if (!Array.isArray(options[key]) || !options[key].every(Number.isInteger)) throw new TypeError(`${key} must be a list of codes`);
      settings[key] = options[key];
    }
  }
  return settings;
}

function codePageOf(options) {
  const codePage = options && options.codePage !== undefined ? Number(options.codePage) : 1252;
  return Number.isInteger(codePage) ? codePage : 1252;
}

function failure(result) {
  const error = new Error(result.error);
  // 'usage' where the command line exits with 2, 'conversion' where with 1.
  error.kind = result.kind;
  // Every refused setting, [{ field, message }]: the message is the first.
  error.errors = result.errors || [];
  // The settings' warnings, which the command line prints before its error.
  error.warnings = result.warnings || [];
  // 'size' for a size too large for the font (its message says the largest
  // size that fits), as measure() gives it.
  if (result.field) error.field = result.field;
  // A project file's line ('conversion' errors of openProject()).
  if (result.line !== undefined) error.line = result.line;
  // kind 'conflict': the project's fixes that the font now draws otherwise,
  // [{ code, reason, text, drawn, fixed, from }]: each picture { width,
  // height, baseline (rows above it), ink (a byte a pixel, row by row) },
  // drawn null for a code the range no longer holds.
  if (result.conflicts) error.conflicts = result.conflicts;
  return error;
}

function table(result) {
  return {
    bytes: result.bytes, tableName: result.tableName, fontName: result.fontName, warnings: result.warnings,
    flashBytes: result.flashBytes, fixed: result.fixed || [],
  };
}

// A conversion the page watches: begin(), then step() until done, the grid
// of the glyph just converted after each step, and the table at the end.
class Conversion {
  constructor(module) {
    this.run = new module.Conversion();
  }

  begin(fontBytes, options = {}) {
    const fileName = options && options.fileName ? String(options.fileName) : 'font';
    const state = this.run.begin(toBytes(fontBytes, 'fontBytes'), fileName, settingsFor(options));
    if (!state.ok) throw failure(state);
    this.project = options && options.project instanceof Project ? options.project : null;
    return state;
  }

  step(count = 1) {
    const state = this.run.step(count);
    if (!state.ok) throw failure(state);
    return state;
  }

  grid() {
    return this.run.grid();
  }

  result() {
    const result = this.run.result();
    if (!result.ok) throw failure(result);
    // The conflicts settled are the project's now: a dropped fix gone, a
    // kept one made anew over the new drawing (what save() writes).
    if (this.project && this.project.handle) this.project.fixes = this.project.handle.fixes();
    return table(result);
  }

  dispose() {
    if (this.run) this.run.delete();
    this.run = null;
  }
}

function textBytes(text, what) {
  return typeof text === 'string' ? new TextEncoder().encode(text) : toBytes(text, what);
}

// A project file (.fcproj) read: its settings as convert() takes them, and
// its fixes, which a conversion given { project } applies.
class Project {
  constructor(handle, opened, fileName) {
    this.handle = handle;
    this.fileName = fileName;
    // { font } or { fontFile } (the path as the project names it), and the
    // options convert() takes (every key of the settings schema).
    this.settings = opened ? opened.settings : null;
    this.fixes = opened ? opened.fixes : [];
  }

  // Takes the fix of a code out: its glyph is drawn afresh, and the project
  // written by save() no longer holds it (--drop-fixes).
  drop(code) {
    this.handle.drop(Number(code));
    this.fixes = this.handle.fixes();
  }

  // The project's text for the settings (the options convert() takes) and
  // the fixes kept (without those options.dropFixes names): font is { font: family } or { fontFile: path } (a
  // relative path is read from the project's folder). A setting the parser
  // refuses throws as convert() does.
  save(options, font) {
    const { dropFixes, project, fixChoice, keepFixes, ...rest } = options || {};
    const settings = settingsFor(rest);
    // Fixes chosen to be dropped, left out of the text.
    if (dropFixes !== undefined && dropFixes !== null) {
      if (!Array.isArray(dropFixes) || !dropFixes.every(Number.isInteger)) throw new TypeError('dropFixes must be a list of codes');
      settings.dropFixes = dropFixes;
    }
    const result = this.handle.write(settings, font && font.fontFile ? { fontFile: String(font.fontFile) }
      : { font: String((font && font.font) || '') });
    if (!result.ok) throw failure(result);
    return result.text;
  }

  // The table the settings make with the project's fixes (options as
  // convert() takes them, fileName among them), edited by hand: its edits
  // become the project's fixes, as --take-edits takes them. Returns the
  // fixes; throws as convert() does, or with the reason the edited table is
  // not that table edited.
  takeEdits(fontBytes, options, editedBytes) {
    const { fileName = 'font', project, ...rest } = options || {};
    const result = this.handle.takeEdits(toBytes(fontBytes, 'fontBytes'), String(fileName),
      settingsFor({ ...rest, project: this }), toBytes(editedBytes, 'editedBytes'));
    if (!result.ok) throw failure(result);
    this.fixes = result.fixes;
    return this.fixes;
  }

  dispose() {
    if (this.handle) this.handle.delete();
    this.handle = null;
  }
}

// A table's glyphs edited as the desktop program's Preview edits them: a
// pixel toggled, a stroke painted, a width changed, a glyph copied and
// pasted, each a step that undo() takes back. Every command returns the
// state: { editable, refusal, glyphs, widthsChange, hasCopy, canUndo,
// canRedo, edited } and, for an edit, changed.
class TableEditor {
  constructor(module, bytes, codePage) {
    this.handle = new module.TableEditor();
    this.state = this.handle.open(toBytes(bytes, 'bytes'), Number(codePage));
  }

  toggle(glyph, x, y) { return this.handle.toggle(glyph, x, y); }
  changeWidth(glyph, delta) { return this.handle.changeWidth(glyph, delta); }
  copy(glyph) { return this.handle.copy(glyph); }
  paste(glyph) { return this.handle.paste(glyph); }
  beginStroke(glyph, x, y) { return this.handle.beginStroke(glyph, x, y); }
  strokeTo(x, y) { return this.handle.strokeTo(x, y); }
  endStroke() { return this.handle.endStroke(); }
  undo() { return this.handle.undo(); }
  redo() { return this.handle.redo(); }
  // The table's text as edited (8-bit, CR LF).
  text() { return this.handle.text(); }
  // Glyph k's pixels now: { code, width, height, ink } (null past the last).
  glyph(k) { return this.handle.glyph(k); }

  dispose() {
    if (this.handle) this.handle.delete();
    this.handle = null;
  }
}

class Converter {
  constructor(module) {
    this.module = module;
    this.defaults = module.defaults();
    this.settingsSchema = module.settingsSchema();
    textOptions = this.settingsSchema.filter((e) => e.kind === 'text').map((e) => e.key);
    flagOptions = this.settingsSchema.filter((e) => e.kind === 'flag').map((e) => e.key);
    this.version = this.defaults.version;
  }

  // fontBytes: the font file's bytes (TrueType, OpenType, BDF, PCF, .pcf.gz).
  // options: the settings schema's keys (size: '12' points, or '16px';
  // style, range, codePage, dpi, budget; cdata, fixedWidth, scanX,
  // tabularDigits, invert; glyphs) with glyphFonts, program and programName (see above), and fileName (names the table of a font that carries no family name, as the
  // file's name does for --font-file; default 'font').
  // A size or style is one value (a list such as '8,10' is refused as the
  // settings parser refuses it: the command line's batches write files).
  // Returns { bytes, tableName, fontName, warnings, flashBytes }: flashBytes
  // is the table's size in flash, as a budget counts it; bytes is the include
  // file exactly (8-bit text in the code page, CR LF line ends); tableName
  // holds letters, digits and '_' only; warnings are the command line's
  // warning lines (a range that may not select what was meant, codes the
  // font has no glyph for).
  convert(fontBytes, options = {}) {
    const fileName = options && options.fileName ? String(options.fileName) : 'font';
    const result = this.module.convert(toBytes(fontBytes, 'fontBytes'), fileName, settingsFor(options));
    if (!result.ok) throw failure(result);
    return table(result);
  }

  // A font file's own pixel sizes: { scalable, pixels, gridEm } (a BDF or
  // PCF font converts at its pixels only, asked for as '14px'; an outline
  // drawn on a pixel grid of gridEm pixels keeps its pixels at those sizes).
  fontSizes(fontBytes, fileName = 'font') {
    const result = this.module.fontSizes(toBytes(fontBytes, 'fontBytes'), String(fileName));
    if (!result.ok) throw failure(result);
    return { scalable: result.scalable, pixels: result.pixels, gridEm: result.gridEm };
  }

  // A font file's faces in the order the face setting counts them: a list of
  // { name, family, style } (name: how the face setting names it). Most
  // files hold one; a .ttc, .otc or .fon may hold several.
  fontFaces(fontBytes, fileName = 'font') {
    const result = this.module.fontFaces(toBytes(fontBytes, 'fontBytes'), String(fileName));
    if (!result.ok) throw failure(result);
    return result.faces.map(({ name, family, style }) => ({ name, family, style }));
  }

  // What the settings parser says of settings as typed, before any font is
  // chosen: { ok, errors, warnings }, each a list of { field, message } with
  // field one of size, style, range, codePage, dpi.
  settings(options = {}) {
    const { fileName, ...rest } = options || {};
    return this.module.settings(settingsFor(rest));
  }

  // Whether the font takes the settings, measured without converting: { ok }
  // or { ok: false, error, field } (field 'size' for a size too large for
  // the font, whose message says the largest size that fits). A setting the
  // parser refuses throws as convert() does.
  measure(fontBytes, options = {}) {
    const fileName = options && options.fileName ? String(options.fileName) : 'font';
    const result = this.module.measure(toBytes(fontBytes, 'fontBytes'), fileName, settingsFor(options));
    if (!result.ok && !result.field) throw failure(result);
    return result.ok ? { ok: true } : { ok: false, error: result.error, field: result.field };
  }

  // Reads an include file back as --check does. Returns { ok, summary,
  // problems, moreProblems }, each problem { line, kind: 'error' | 'warning',
  // message }; summary is empty unless ok; moreProblems counts the problems
  // found past the first 100. options.codePage shows the messages' quoted
  // text in that code page (default 1252); options.fileName names the file in
  // the message for a text too large to read, which throws as --check fails.
  check(includeBytes, options = {}) {
    const bytes = toBytes(includeBytes, 'includeBytes');
    // One byte past the limit is enough for the reader to refuse the text.
    const limit = this.defaults.maxIncludeFileBytes;
    const handed = bytes.length > limit + 1 ? bytes.subarray(0, limit + 1) : bytes;
    const fileName = options && options.fileName ? String(options.fileName) : 'include.inc';
    const result = this.module.check(handed, fileName, codePageOf(options));
    if (result.error) throw failure({ error: result.error, kind: 'conversion' });
    return {
      ok: result.ok, summary: result.summary, problems: result.problems, moreProblems: result.moreProblems,
      tableName: result.tableName,
    };
  }

  // The --preview picture of an include file: { width, height, data } with
  // RGBA pixels for an ImageData; null when nothing could be decoded.
  preview(includeBytes) {
    return this.module.preview(toBytes(includeBytes, 'includeBytes'));
  }

  // Text as the display draws it, in a frame (default 128 x 64 display
  // pixels, at most maxDisplayFrame each way), magnified (default 1, at most
  // maxMagnification): { width, height, data } as preview() gives. A frame or
  // magnification past those limits throws an Error that says the limit.
  displayText(includeBytes, text, options = {}) {
    const number = (value, fallback) => (value === undefined || value === null ? fallback : Number(value));
    const result = this.module.displayText(toBytes(includeBytes, 'includeBytes'), String(text), codePageOf(options),
      number(options.magnification, 1), number(options.frameWidth, 128), number(options.frameHeight, 64));
    if (result.error) throw failure({ error: result.error, kind: 'usage' });
    return result;
  }

  // The 8-bit text of the code page as a string, and back.
  decodeText(bytes, codePage = 1252) {
    return this.module.decodeText(toBytes(bytes, 'bytes'), Number(codePage));
  }

  encodeText(text, codePage = 1252) {
    return this.module.encodeText(String(text), Number(codePage));
  }

  // The font file a glyph setting draws from ("129=icons.ttf:U+F240" gives
  // "icons.ttf"), as the settings parser reads it; '' for a picture and for
  // the font's own character.
  glyphFontFile(setting) {
    return this.module.glyphFontFile(String(setting));
  }

  // A count with a comma between thousands ("1,718"), as the command line and
  // the desktop program write it.
  groupedNumber(count) {
    return this.module.groupedNumber(Number(count));
  }

  conversion() {
    return new Conversion(this.module);
  }

  // An editor of a table's glyphs (its text in the code page): dispose() it.
  tableEditor(bytes, { codePage = 1252 } = {}) {
    return new TableEditor(this.module, bytes, codePage);
  }

  // The files a project's text names, before it is opened: { files: [{ path,
  // line, glyphSource }], font } (font: the family it names, when it names
  // no file). A text that is no project, or that the project reader refuses
  // for anything but a missing file, throws with its message
  // ("clock.fcproj: line 3: unknown key ...") and the error's line.
  projectFiles(text, { fileName = 'project.fcproj' } = {}) {
    const handle = new this.module.Project();
    try {
      const result = handle.names(this.projectText(text), String(fileName));
      if (!result.ok) throw failure(result);
      return { files: result.files, font: result.font };
    } finally {
      handle.delete();
    }
  }

  // Opens a project: files holds the bytes of each file it names, by the
  // path as written ({ '/home/ann/fonts/Clock.ttf': bytes }); one left out
  // is not there, as the command line says. Returns a Project (dispose()
  // it); throws as projectFiles() does.
  openProject(text, { fileName = 'project.fcproj', files = {} } = {}) {
    const given = {};
    for (const [path, bytes] of Object.entries(files || {})) given[path] = toBytes(bytes, `files['${path}']`);
    const handle = new this.module.Project();
    const result = handle.open(this.projectText(text), String(fileName), given);
    if (!result.ok) {
      handle.delete();
      throw failure(result);
    }
    return new Project(handle, result, String(fileName));
  }

  // A project of the settings alone, as --save-project writes one: font is
  // { font: family } or { fontFile: path }.
  saveProject(options, font) {
    const project = new Project(new this.module.Project(), null, '');
    try {
      return project.save(options, font);
    } finally {
      project.dispose();
    }
  }

  projectText(text) {
    const bytes = textBytes(text, 'text');
    // One byte past the limit is enough for the reader to refuse the text.
    return bytes.length > MAX_PROJECT_BYTES + 1 ? bytes.subarray(0, MAX_PROJECT_BYTES + 1) : bytes;
  }
}

export async function createConverter() {
  const init = {};
  if (isNode) {
    // Emscripten's loader would fetch() a file path under Node: hand it the bytes.
    const { readFile } = await import('node:fs/promises');
    init.wasmBinary = await readFile(new URL('./converter-wasm.wasm', import.meta.url));
  }
  const module = await createConverterModule(init);
  return new Converter(module);
}
