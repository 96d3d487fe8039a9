// korvelin-progress.js: what the page waits for, over the picture with a bar and in the status:
// korvelin.wasm downloaded, a ?flight= fetched, a long flight read. One at a time: of those under
// way, the one begun first.
// Usage: createProgress({ loading, bar, text, inStatus, readout }) -> { show(task, words, got,
// total), done(task) }; `inStatus(text)` puts the words in the status too, if the page wants them
// there. progressText is the words alone, for the page's unit tests under Node.

export const kilobytes = (n) => `${Math.round(n / 1024).toLocaleString('en')} KB`;

/// "WORDS: GOT of TOTAL", or "WORDS: GOT" when the total is not known (0).
export const progressText = (words, got, total) =>
  `${words}: ${kilobytes(got)}${total > 0 ? ` of ${kilobytes(total)}` : ''}`;

export function createProgress({ loading, bar, text, inStatus, readout }) {
  const tasks = new Map();  // task -> { words, got, total }, in the order begun

  function render() {
    const [task, shown] = tasks.entries().next().value ?? [null, null];
    readout.progress = task === null ? null : { task, ...shown };
    loading.hidden = task === null;
    if (task === null) return;
    bar.max = shown.total || 1;
    bar.value = shown.total ? Math.min(shown.got, shown.total) : 0;
    text.textContent = progressText(shown.words, shown.got, shown.total);
    inStatus(text.textContent);
  }
  return {
    /// `task` has come `got` bytes of `total` (0: not known), in `words` ("Loading KORVELIN").
    show(task, words, got, total) {
      tasks.set(task, { words, got, total });
      render();
    },
    /// `task` is over.
    done(task) {
      if (tasks.delete(task)) render();
    },
  };
}
