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

// The settings convert() takes, with the command line's option for each;
// anything left out takes the command line's default.
const TEXT_OPTIONS = ['size', 'style', 'range', 'codePage', 'dpi', 'budget'];
const FLAG_OPTIONS = ['cdata', 'fixedWidth', 'scanX', 'tabularDigits'];
// glyphs: ['128=U+00B0', '129-130=icons.ttf:U+F240-U+F241'] (--glyph);
// glyphFonts: { 'icons.ttf': bytes } for the files they name; program: a
// BASIC source's bytes (or text) and programName (--range-from).
const OTHER_OPTIONS = ['fileName', 'glyphs', 'glyphFonts', 'program', 'programName'];

function toBytes(data, what) {
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  throw new TypeError(`${what} must be a Uint8Array, an ArrayBuffer or another typed array`);
}

function settingsFor(options) {
  if (options === undefined || options === null) options = {};
  if (typeof options !== 'object') throw new TypeError('options must be an object');
  const known = new Set([...TEXT_OPTIONS, ...FLAG_OPTIONS, ...OTHER_OPTIONS]);
  for (const key of Object.keys(options)) {
    if (!known.has(key)) throw new Error(`unknown option '${key}'`);
  }
  const settings = {};
  for (const key of TEXT_OPTIONS) {
    // Texts stay as typed: the table's name repeats the size text.
    if (options[key] !== undefined && options[key] !== null) settings[key] = String(options[key]);
  }
  for (const key of FLAG_OPTIONS) settings[key] = Boolean(options[key]);
  if (options.glyphs !== undefined && options.glyphs !== null) {
    if (!Array.isArray(options.glyphs)) throw new TypeError('glyphs must be an array of texts');
    settings.glyphs = options.glyphs.map(String);
  }
  if (options.glyphFonts) {
    settings.glyphFonts = {};
    for (const [name, bytes] of Object.entries(options.glyphFonts)) settings.glyphFonts[name] = toBytes(bytes, `glyphFonts['${name}']`);
  }
  if (options.program !== undefined && options.program !== null) {
    settings.program = typeof options.program === 'string' ? new TextEncoder().encode(options.program)
      : toBytes(options.program, 'program');
    if (options.programName !== undefined) settings.programName = String(options.programName);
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
  return error;
}

function table(result) {
  return {
    bytes: result.bytes, tableName: result.tableName, fontName: result.fontName, warnings: result.warnings,
    flashBytes: result.flashBytes,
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
    return table(result);
  }

  dispose() {
    if (this.run) this.run.delete();
    this.run = null;
  }
}

class Converter {
  constructor(module) {
    this.module = module;
    this.defaults = module.defaults();
    this.version = this.defaults.version;
  }

  // fontBytes: the font file's bytes (TrueType, OpenType, BDF, PCF, .pcf.gz).
  // options: size ('12' points, or '16px'), style, range, codePage, cdata,
  // fixedWidth, scanX, tabularDigits, dpi, budget, glyphs and glyphFonts,
  // program and programName (see above), and fileName (names the table of a font that carries no family name, as the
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

  // A font file's own pixel sizes: { scalable, pixels } (a BDF or PCF font
  // converts at its pixels only, asked for as '14px').
  fontSizes(fontBytes, fileName = 'font') {
    const result = this.module.fontSizes(toBytes(fontBytes, 'fontBytes'), String(fileName));
    if (!result.ok) throw failure(result);
    return { scalable: result.scalable, pixels: result.pixels };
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

  conversion() {
    return new Conversion(this.module);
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
