#!/usr/bin/env python3
"""Serves a folder (the built page) on 127.0.0.1, for a try in a browser.

A file is sent as the browser takes it best: its .br copy beside it when the browser accepts
brotli, else its .gz copy for gzip, else as it is, with the Content-Encoding that says which.
Only files inside the folder are served: a path with '..', a backslash or a NUL is refused, and
so is a name that resolves (through a symbolic link) out of the folder.

    serve-web.py FOLDER [PORT]    (PORT 0 takes a free one; the first line printed names it)
"""

import http.server
import os
import sys
import urllib.parse

TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json',
    '.wasm': 'application/wasm',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.zip': 'application/zip',
    '.ini': 'text/plain; charset=utf-8',
    '.txt': 'text/plain; charset=utf-8',
    '.gz': 'application/gzip',
    '.br': 'application/octet-stream',
}

# The encodings a copy beside a file may have, best first: (token, suffix).
ENCODINGS = (('br', '.br'), ('gzip', '.gz'))


def accepted_encodings(header):
    """The content codings an Accept-Encoding header allows (those with q=0 left out)."""
    accepted = set()
    for part in (header or '').split(','):
        fields = part.strip().split(';')
        token = fields[0].strip().lower()
        if not token:
            continue
        quality = 1.0
        for field in fields[1:]:
            name, _, value = field.strip().partition('=')
            if name.strip().lower() == 'q':
                try:
                    quality = float(value)
                except ValueError:
                    quality = 0.0
        if quality > 0:
            accepted.add(token)
    return accepted


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = 'emag-serve'
    root = ''

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        sys.stderr.write('%s %s\n' % (self.log_date_time_string(), format % args))

    def do_GET(self):
        self.answer(send_body=True)

    def do_HEAD(self):
        self.answer(send_body=False)

    def fail(self, status, text):
        body = (text + '\n').encode()
        self.send_response(status)
        self.send_header('Content-Type', 'text/plain; charset=utf-8')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        return body

    def answer(self, send_body):
        body = self.respond()
        if send_body and body:
            self.wfile.write(body)

    def local_path(self):
        """The file the request names inside the root, or None when it names none there."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if not path.startswith('/') or '\\' in path or '\0' in path:
            return None
        parts = [part for part in path.split('/') if part not in ('', '.')]
        if '..' in parts:
            return None
        local = os.path.join(self.root, *parts)
        real = os.path.realpath(local)
        if real != self.root and not real.startswith(self.root + os.sep):
            return None
        return local

    def respond(self):
        local = self.local_path()
        if local is None:
            return self.fail(403, 'forbidden')
        if os.path.isdir(local):
            if not urllib.parse.urlsplit(self.path).path.endswith('/'):
                split = urllib.parse.urlsplit(self.path)
                self.send_response(301)
                self.send_header('Location', split.path + '/' + ('?' + split.query
                                                                if split.query else ''))
                self.send_header('Content-Length', '0')
                self.end_headers()
                return b''
            local = os.path.join(local, 'index.html')
        if not os.path.isfile(local):
            return self.fail(404, 'not found')
        accepted = accepted_encodings(self.headers.get('Accept-Encoding'))
        chosen, encoding = local, None
        for token, suffix in ENCODINGS:
            if token in accepted and os.path.isfile(local + suffix):
                chosen, encoding = local + suffix, token
                break
        try:
            with open(chosen, 'rb') as file:
                body = file.read()
        except OSError:
            return self.fail(404, 'not found')
        self.send_response(200)
        self.send_header('Content-Type',
                         TYPES.get(os.path.splitext(local)[1].lower(), 'application/octet-stream'))
        if encoding:
            self.send_header('Content-Encoding', encoding)
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Cache-Control', 'no-cache')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        return body


def main():
    if len(sys.argv) not in (2, 3):
        sys.stderr.write('usage: serve-web.py FOLDER [PORT]\n')
        return 2
    Handler.root = os.path.realpath(sys.argv[1])
    port = int(sys.argv[2]) if len(sys.argv) == 3 else 8000
    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), Handler)
    print('emag on http://127.0.0.1:%d/ (Ctrl+C stops)' % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == '__main__':
    sys.exit(main())
