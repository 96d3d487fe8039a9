// Put before korvelin-sim's JavaScript glue (--pre-js): the C library's /dev/random, which the
// glue sets up at start-up from the global `crypto`. Touching that global makes Node load its
// Web Crypto modules, 10 to 20 ms of every start; this one loads Node's crypto module only when
// the program first reads random bytes, which korvelin-sim never does.
var crypto = { getRandomValues: (bytes) => require('crypto').randomFillSync(bytes) };
