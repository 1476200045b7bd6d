// Renders ZPL read on standard input with zpl-renderer-js and tells where the ink of each label
// falls: a line "label WIDTH HEIGHT" per label, then "ink Y FIRST LAST ..." for each pixel row
// holding dark pixels, a FIRST LAST pair for each run of them. Arguments: label width and height in
// mm, dots per mm.
"use strict";
const fs = require("fs");
const zlib = require("zlib");
const { ready } = require("zpl-renderer-js");

// The grey value of every pixel of an 8-bit PNG, row by row.
function decodePng(png) {
  let at = 8;
  let width = 0, height = 0, colour = 0, depth = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString("latin1", at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      colour = body[9];
      if (body[12] !== 0) throw new Error("interlaced PNG");
    } else if (type === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const channels = { 0: 1, 2: 3, 4: 2, 6: 4 }[colour];
  if (depth !== 8 || channels === undefined) throw new Error(`PNG colour ${colour} depth ${depth}`);
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += a;
      else if (filter === 2) value += b;
      else if (filter === 3) value += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        value += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = value & 0xff;
    }
  }
  const grey = (x, y) => {
    const i = y * stride + x * channels;
    if (channels === 1) return pixels[i];
    if (channels === 2) return pixels[i + 1] < 128 ? 255 : pixels[i];
    const alpha = channels === 4 ? pixels[i + 3] : 255;
    return alpha < 128 ? 255 : (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3;
  };
  return { width, height, grey };
}

(async () => {
  const [widthMm, heightMm, dpmm] = process.argv.slice(2).map(Number);
  const zpl = fs.readFileSync(0, "latin1");
  const { api } = await ready;
  const labels = await api.zplToBase64MultipleAsync(Buffer.from(zpl, "latin1").toString("utf8"),
                                                    widthMm, heightMm, dpmm);
  const out = [];
  for (const label of labels) {
    const image = decodePng(Buffer.from(label, "base64"));
    out.push(`label ${image.width} ${image.height}`);
    for (let y = 0; y < image.height; ++y) {
      const runs = [];
      let first = -1;
      for (let x = 0; x <= image.width; ++x) {
        const dark = x < image.width && image.grey(x, y) < 128;
        if (dark && first < 0) first = x;
        if (!dark && first >= 0) {
          runs.push(`${first} ${x - 1}`);
          first = -1;
        }
      }
      if (runs.length > 0) out.push(`ink ${y} ${runs.join(" ")}`);
    }
  }
  // The Go runtime keeps the process alive: end it once all the output has been taken.
  process.stdout.write(out.join("\n") + "\n", () => process.exit(0));
})().catch((error) => {
  process.stderr.write(String(error) + "\n");
  process.exit(1);
});
