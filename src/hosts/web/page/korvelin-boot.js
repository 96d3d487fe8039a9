// korvelin-boot.js: the page's one classic script, for where its modules cannot run: a page
// opened from a file on the disk (the browser loads no module from there) and a site whose
// modules did not load. Says so in a player's words, over the picture and in the status;
// otherwise it does nothing.
'use strict';

(() => {
  const cannotStart = (text) => {
    window.korvelin = { ...window.korvelin, cannotStart: text };
    document.getElementById('loading').hidden = true;
    const message = document.getElementById('message');
    message.textContent = text;
    message.hidden = false;
    document.getElementById('status').textContent = text;
  };
  if (location.protocol === 'file:') {
    cannotStart('KORVELIN cannot start from a file on the disk: the browser does not let a page ' +
                'opened that way load the game. Serve the folder with make web-serve (or any web ' +
                'server) and open the address it prints.');
    return;
  }
  // The page's modules make window.korvelin first of all, before the page has loaded.
  window.addEventListener('load', () => {
    if (!window.korvelin) {
      cannotStart("KORVELIN cannot start: the page's scripts did not load. Build the site again " +
                  'with make web, or reload the page.');
    }
  });
})();
