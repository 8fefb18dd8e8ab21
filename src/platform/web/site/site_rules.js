// The site's rules for what comes from outside, written once for the page, the site's server
// (scripts/serve-site.mjs) and the browser tests (tests/web/): which paths are inside the site,
// and how a refused value is shown. The page's test mode (src/app/web_test_mode.cpp) asks the
// page for both. Imports nothing, and runs in Node as in the browser.

/** Characters of a refused value that a message shows; a longer one is cut. */
const SHOWN_CHARACTERS = 40;
/** The longest name of a file or folder that a path inside the site may hold. */
const LONGEST_NAME = 255;
const NAME = new RegExp(`^[A-Za-z0-9._-]{1,${LONGEST_NAME}}$`);

/**
 * True for a relative path inside the site: names of letters, digits, '.', '-' and '_' between
 * single slashes, none of them "." or ".." and none over 255 characters. So no scheme, no other
 * host, no way out of the site, and nothing a file system would refuse to look up.
 * @param {string} path
 */
export function insideTheSite(path) {
  return path.split('/').every((name) => NAME.test(name) && name !== '.' && name !== '..');
}

/**
 * A value as a message shows it: in quotes, cut after its first 40 characters (code points, so
 * no character is cut in half) with "…".
 * @param {string} value
 */
export function shown(value) {
  const characters = Array.from(value);
  const cut = characters.length > SHOWN_CHARACTERS;
  return `"${cut ? `${characters.slice(0, SHOWN_CHARACTERS).join('')}…` : value}"`;
}
