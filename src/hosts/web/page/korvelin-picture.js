// korvelin-picture.js: the machine's picture on the canvas. Implements:
//   drawing    - the rectangle that changed drawn through an OffscreenCanvas where the browser
//                has one (its pictures go straight to the compositor, without a paint of the
//                page for each)
//   fit        - as large as the stage allows at 4:3, crisp; Sharp: the largest whole number N
//                of device pixels a screen pixel wide (2.4N tall, to the nearest whole pixel)
//                that fits, and where not even 1 fits (640x480 device pixels), fit again, as
//                the window's --scale does; fitted again just before the first picture, so that
//                it comes at the page's settled layout and does not jump
//   fullscreen - the stage in fullscreen and back; the status over the picture's bottom while
//                in it
// Usage: createPicture({ canvas, stage, sharpButton, overStatus, readout, fullscreenChanged })
// -> { draw, pixels, toggleFullscreen }; `fullscreenChanged(full)` after each change.
import { kScreenHeight, kScreenWidth } from './korvelin-constants.js';

export function createPicture({ canvas, stage, sharpButton, overStatus, readout, fullscreenChanged }) {
  canvas.width = kScreenWidth;  // the machine's pixels, before the drawing is handed off
  canvas.height = kScreenHeight;
  const surface = canvas.transferControlToOffscreen ? canvas.transferControlToOffscreen() : canvas;
  const context = surface.getContext('2d', { alpha: false });
  const image = context.createImageData(kScreenWidth, kScreenHeight);

  let sharp = false;
  function fit() {
    const w = stage.clientWidth;
    const h = stage.clientHeight;
    const dpr = window.devicePixelRatio || 1;
    const n = Math.floor(Math.min((w * dpr) / kScreenWidth, (h * dpr) / (kScreenWidth * 0.75)));
    if (sharp && n >= 1) {
      canvas.style.width = `${(kScreenWidth * n) / dpr}px`;
      canvas.style.height = `${Math.round(kScreenWidth * 0.75 * n) / dpr}px`;
      readout.scale = n;
      return;
    }
    const width = Math.max(1, Math.floor(Math.min(w, (h * 4) / 3)));
    canvas.style.width = `${width}px`;
    canvas.style.height = `${Math.floor((width * 3) / 4)}px`;
    readout.scale = 'fit';
  }
  new ResizeObserver(fit).observe(stage);
  fit();
  sharpButton.addEventListener('click', () => {
    sharpButton.blur();
    sharp = !sharp;
    sharpButton.textContent = sharp ? 'Fit' : 'Sharp';
    sharpButton.title = sharp ? 'as large as the page allows' : 'whole device pixels a screen pixel';
    fit();
  });

  document.addEventListener('fullscreenchange', () => {
    const full = document.fullscreenElement === stage;
    readout.fullscreen = full;
    overStatus.hidden = !full;
    fullscreenChanged(full);
  });

  let drawn = false;  // a picture has been drawn
  return {
    /// Shows the rectangle (x, y, w, h) of a whole picture's RGBA bytes.
    draw(rgba, x, y, w, h) {
      if (!drawn) {
        drawn = true;
        fit();
        readout.firstPictureSize = [canvas.style.width, canvas.style.height];
      }
      const rows = [y * kScreenWidth * 4, (y + h) * kScreenWidth * 4];
      image.data.set(rgba.subarray(rows[0], rows[1]), rows[0]);
      context.putImageData(image, 0, 0, x, y, w, h);
    },
    /// The picture shown, RGBA bytes (for the tests).
    pixels: () => Array.from(context.getImageData(0, 0, kScreenWidth, kScreenHeight).data),
    /// Leaves fullscreen, or asks for it: a promise that fails when the browser refuses it.
    toggleFullscreen() {
      if (document.fullscreenElement) return document.exitFullscreen().catch(() => {});
      return stage.requestFullscreen ? stage.requestFullscreen() : Promise.reject(new Error('no fullscreen'));
    },
  };
}
