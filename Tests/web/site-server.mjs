// An assembled site served by tools/web/serve.py, the server `tools/street web` runs: the page's
// tests and its measurements see the site as a real host sends it (compressed copies, cache
// headers). Resolves once the server listens, to its address and how to stop it.
import { spawn } from 'node:child_process';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const serveScript = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'tools', 'web', 'serve.py');

export function serveSite(dir, { log = false } = {}) {
  const server = spawn('python3', [serveScript, dir, '--port', '0', ...(log ? ['--log'] : [])], {
    stdio: ['ignore', 'pipe', log ? 'inherit' : 'pipe'],
  });
  let said = '';
  server.stderr?.on('data', (d) => (said += d));
  return new Promise((resolve, reject) => {
    let out = '';
    server.on('error', (e) => reject(new Error(`cannot start ${serveScript}: ${e.message}`)));
    server.on('exit', (code) => reject(new Error(`${serveScript} ${dir} stopped (${code}) before it listened: ${said.trim()}`)));
    server.stdout.on('data', (d) => {
      out += d;
      if (!out.includes('\n')) return;
      const url = out.split('\n')[0].trim();
      const stopped = new Promise((r) => server.once('exit', r));
      resolve({
        url,
        close: () => {
          if (server.exitCode === null && server.signalCode === null) server.kill();
          return stopped;
        },
      });
    });
  });
}
