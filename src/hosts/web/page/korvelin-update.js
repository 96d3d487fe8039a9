// korvelin-update.js: the page as an app that plays offline. Registers korvelin-worker.js, which
// keeps the site's build in its cache; when the browser finds a new build, says so on the bar
// and starts it only when no game is in progress: as the page loads (before the machine starts)
// or at Fly again, by reloading the page into it; never in the middle of a game. A browser
// without service workers, or one that refuses this page's, plays on from the network.
// Usage: createUpdate({ line, readout }) -> { atLoad, atFlyAgain, look }.

export const kReady = 'A new version of KORVELIN is ready: it starts with Fly again or the next page load.';
export const kOthersOpen = "A new version of KORVELIN is ready: it starts once KORVELIN's other pages are closed.";
const kTakeOverMs = 10000;  // a new version that has not taken over by then is loaded anyway

export function createUpdate({ line, readout }) {
  const workers = navigator.serviceWorker;
  let registration = null;
  readout.update = workers ? 'registering' : 'unavailable';

  const say = (text) => {
    line.textContent = text;
    line.hidden = text === '';
  };
  // A new build waits while this page, of the old one, is open.
  const waitingOf = (r) => (workers?.controller && r?.waiting) || null;
  function tell() {
    if (!waitingOf(registration)) return;
    readout.update = 'ready';
    say(kReady);
  }

  const registered = !workers ? Promise.resolve()
    : workers.register('korvelin-worker.js').then((r) => {
      registration = r;
      readout.update = 'registered';
      r.addEventListener('updatefound', () => {
        const coming = r.installing;
        coming?.addEventListener('statechange', () => {
          if (coming.state === 'installed') tell();
        });
      });
      tell();
    }, (e) => {
      readout.update = 'refused';
      console.warn('KORVELIN plays from the network only (its service worker was refused):', e);
    });

  // Asks the new build's worker to take over; true when it does (the page then reloads into it,
  // at the change of its worker, which may come before the answer).
  function takeOver(worker) {
    const reload = () => location.reload();
    workers.addEventListener('controllerchange', reload);
    return new Promise((done) => {
      const answer = (e) => {
        if (typeof e.data?.tookOver !== 'boolean') return;
        workers.removeEventListener('message', answer);
        done(e.data.tookOver);
      };
      workers.addEventListener('message', answer);
      workers.startMessages();
      worker.postMessage('take-over');
    }).then((tookOver) => {
      if (!tookOver) {
        workers.removeEventListener('controllerchange', reload);
        readout.update = 'others-open';
        say(kOthersOpen);
        return false;
      }
      readout.update = 'taking-over';
      setTimeout(reload, kTakeOverMs);
      return true;
    });
  }

  return {
    /// Before the machine starts: resolves to go on, or never when the page reloads into a new
    /// build that was waiting.
    async atLoad() {
      if (!workers?.controller) return;  // a page the worker did not serve has nothing waiting
      const worker = waitingOf(await workers.getRegistration().catch(() => null));
      if (worker && await takeOver(worker)) await new Promise(() => {});
    },
    /// Fly again: true when the page reloads into a new build instead of flying again here.
    async atFlyAgain() {
      await registered;
      const worker = waitingOf(registration);
      return worker ? takeOver(worker) : false;
    },
    /// Asks the browser to look for a new build now (a game has ended); offline it finds none.
    look() {
      registration?.update().catch(() => {});
    },
  };
}
