// korvelin-test-mode.js: the page's test mode, ?start=HH:MM:SS, ?hold=PHASE and ?frames
// (korvelin-machine.js says what each does), honoured only on a page the test suite's server
// serves: it names kTestModeTiming in the Server-Timing header of its answers, which the page
// reads of its own load (no request of its own, so it holds offline too). A page served
// otherwise ignores them, so that a link cannot freeze a player's game or bend its clock. No
// imports: the suite's server (tools/serve_web.mjs) reads the name here.

/// The name the suite's server gives in the Server-Timing header of every answer.
export const kTestModeTiming = 'korvelin-test-mode';
/// The query's parameters of the test mode.
export const kTestParameters = ['start', 'hold', 'frames'];

/// Whether `query` (URLSearchParams) asks for the test mode and the page's own answer, the
/// navigation `loaded` (PerformanceNavigationTiming), granted it.
export function testModeGranted(query, loaded) {
  const asked = kTestParameters.filter((name) => query.has(name));
  if (asked.length === 0) return false;
  const granted = Boolean(loaded?.serverTiming?.some((entry) => entry.name === kTestModeTiming));
  if (!granted) {
    console.info(`KORVELIN: ${asked.map((name) => `?${name}=`).join(', ')} ignored: the test mode is the ` +
                 "test suite's server's only");
  }
  return granted;
}
