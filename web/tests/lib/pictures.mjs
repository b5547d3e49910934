// Picture files for the glyph-picture tests, made here byte by byte: a PNG
// (RGBA, deflated with node:zlib), a 24-bit BMP and a binary PGM, each from
// rows of '#' (ink) and '.'.
import { deflateSync } from 'node:zlib';

// A battery of 12 x 7 pixels.
export const battery = [
  '.##########.', '.#........##', '.#.##.##..##', '.#.##.##...#', '.#.##.##..##', '.#........##', '.##########.',
];

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// Ink dark grey and opaque, the rest transparent black.
export function picturePng(rows) {
  const w = rows[0].length, h = rows.length;
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr[8] = 8; // bits a sample
  ihdr[9] = 6; // RGBA
  const raw = Buffer.alloc(h * (1 + w * 4));
  rows.forEach((row, y) => {
    for (let x = 0; x < w; ++x) {
      if (row[x] === '#') raw.set([40, 40, 40, 255], y * (1 + w * 4) + 1 + x * 4);
    }
  });
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr), chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0)),
  ]);
}

// Ink dark grey (40, 40, 40), the rest white; bottom row first.
export function pictureBmp(rows) {
  const w = rows[0].length, h = rows.length, stride = Math.ceil((w * 3) / 4) * 4;
  const b = Buffer.alloc(54 + stride * h);
  b.write('BM', 0, 'latin1');
  b.writeUInt32LE(b.length, 2);
  b.writeUInt32LE(54, 10);
  b.writeUInt32LE(40, 14);
  b.writeInt32LE(w, 18);
  b.writeInt32LE(h, 22);
  b.writeUInt16LE(1, 26);
  b.writeUInt16LE(24, 28);
  rows.forEach((row, y) => {
    for (let x = 0; x < w; ++x) {
      const at = 54 + (h - 1 - y) * stride + x * 3;
      b.fill(row[x] === '#' ? 40 : 255, at, at + 3);
    }
  });
  return b;
}

// Ink 127 of 255, the rest 128: the two sides of the rule.
export function picturePgm(rows) {
  const w = rows[0].length, h = rows.length;
  const pixels = Buffer.alloc(w * h);
  rows.forEach((row, y) => { for (let x = 0; x < w; ++x) pixels[y * w + x] = row[x] === '#' ? 127 : 128; });
  return Buffer.concat([Buffer.from(`P5\n${w} ${h}\n255\n`, 'latin1'), pixels]);
}
