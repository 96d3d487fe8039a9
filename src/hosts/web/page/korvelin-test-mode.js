// korvelin-test-mode.js: the page's test mode, ?start=HH:MM:SS, ?hold=PHASE and ?frames
// (korvelin-machine.js says what each does), honoured only on a page the test suite's server
// serves: it answers the page's own address with kTestModeHeader. A page served otherwise ignores
// them, so that a link cannot freeze a player's game or bend its clock. No imports: the suite's
// server (tools/serve_web.mjs) reads the header's name here.

/// The header the suite's server adds to every answer: its value is kTestModeOn.
export const kTestModeHeader = 'X-Korvelin-Test-Mode';
export const kTestModeOn = 'on';
/// The query's parameters of the test mode.
export const kTestParameters = ['start', 'hold', 'frames'];

/// Whether `query` (URLSearchParams) asks for the test mode and the server of `address` grants it.
export async function testModeGranted(query, address) {
  const asked = kTestParameters.filter((name) => query.has(name));
  if (asked.length === 0) return false;
  let granted = false;
  try {
    const answer = await fetch(address, { method: 'HEAD', cache: 'no-store' });
    granted = answer.headers.get(kTestModeHeader) === kTestModeOn;
  } catch {
    granted = false;
  }
  if (!granted) {
    console.info(`KORVELIN: ${asked.map((name) => `?${name}=`).join(', ')} ignored: the test mode is the ` +
                 "test suite's server's only");
  }
  return granted;
}
