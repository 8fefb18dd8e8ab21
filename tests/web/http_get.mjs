// A plain HTTP request for the tests of the site's server (web_test.mjs, server_test.mjs): the
// address goes out exactly as written, odd or not, and the whole answer comes back; a server
// that gives none within 10 s fails the request.
import http from 'node:http';

/**
 * @typedef {{ status: number, headers: http.IncomingHttpHeaders, body: Buffer }} Answer
 */

/**
 * Sends `method` for `target` (sent as it is) to the server at `origin`; the whole answer.
 * @param {string} origin  e.g. http://127.0.0.1:8080
 * @param {string} target  e.g. /index.html
 * @param {{ headers?: http.OutgoingHttpHeaders, method?: string }} options
 * @returns {Promise<Answer>}
 */
export function request(origin, target, { headers = {}, method = 'GET' } = {}) {
  const { hostname, port } = new URL(origin);
  return new Promise((resolve, reject) => {
    const sent = http.request({ hostname, port, path: target, method, headers, timeout: 10000 }, (response) => {
      /** @type {Buffer[]} */
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode ?? 0, headers: response.headers, body: Buffer.concat(chunks) }));
      response.on('error', reject);
    });
    sent.on('timeout', () => sent.destroy(new Error(`no answer to ${method} ${target} in 10 s`)));
    sent.on('error', reject).end();
  });
}
