// emag on a web page: every element with a data-emag-issue attribute becomes a reader.
//
//   <div data-emag-issue="issues/kronik1.zip"></div>
//   <script src="emag.js"></script>
//
// The attribute names the issue: a .zip of its DAT files, or a directory that holds them
// (fetched by name, in lower case, then in upper case). An empty attribute takes the page's
// `issue` query parameter, and without one the sample issue beside this script. A zip of
// several issues (a pack) shows its issues as links; data-emag-in (or the query parameter `in`,
// with `issue`) names the one to open, as `emag PACK.zip NAME` does. The query
// parameter `enhanced-keys` (or the attribute data-emag-enhanced-keys) gives a 101-key
// keyboard's own key words. Each reader runs its own machine in its own instance of the
// WebAssembly module; the focused one takes the keys. Its element carries the script API as its
// `emag` property, and window.emag is the page's first reader:
//
//   emag.ready     a promise, resolved when the first frame is shown
//   emag.frame     frames completed on the emulated clock
//   emag.ended, emag.exitCode
//   emag.keys("space wait:10 enter")   key script words, acted on in real time (a promise)
//   emag.shot()    a PNG data URL of the 720x400 frame on the display
//   emag.text()    the text of the 25 rows on the display (what the copy command copies)
//   emag.state()   the machine's state, as the headless host's state dump
//   emag.keyLog()  the keys the program was given, as the key script that replays them headless
//
// This file is joined, at build time, to the module's loader (createEmagModule) inside one
// function, so nothing but window.emag reaches the page's global scope.

const kWidth = 720;
const kHeight = 400;
// The touch strip's keys: the key's code, its label and its name for a screen reader.
const kTouchKeys = [
  ['Escape', 'Esc', 'Escape'], ['F2', 'F2', 'F2'], ['PageUp', 'PgUp', 'Page up'],
  ['PageDown', 'PgDn', 'Page down'], ['ArrowLeft', '\u2190', 'Left'], ['ArrowUp', '\u2191', 'Up'],
  ['ArrowDown', '\u2193', 'Down'], ['ArrowRight', '\u2192', 'Right'], ['Enter', 'Enter', 'Enter'],
];
// Held, the machine runs as fast as it goes (the window's Tab, which the page leaves to the
// browser's focus): a key no browser uses.
const kFastForwardCode = 'Backquote';
// The module's size in bytes, which the build writes in: the loading state's total even when
// the server sends the module compressed.
const kModuleBytes = typeof emagModuleBytes === 'number' ? emagModuleBytes : 0;
const kStyle = `
[data-emag-issue]{position:relative;display:block;background:#000;overflow:hidden;
  aspect-ratio:4/3;outline:none;user-select:none;-webkit-user-select:none;touch-action:manipulation}
[data-emag-issue].emag-focused{outline:2px solid #5af;outline-offset:-2px}
[data-emag-issue].emag-focused:fullscreen{outline:none}
[data-emag-issue] .emag-loading{position:absolute;inset:0;display:flex;align-items:center;
  justify-content:center;background:#000;font:16px/1.25 "Perfect DOS VGA 437","Px437 IBM VGA",
  "Lucida Console",Consolas,monospace}
[data-emag-issue] .emag-loading[hidden]{display:none}
[data-emag-issue] .emag-loading-box{background:#0000aa;color:#aaa;border:4px double #aaa;
  padding:1em 2em;min-width:18em;max-width:80%}
[data-emag-issue] .emag-loading-box b{color:#fff;font-weight:normal}
[data-emag-issue] .emag-loading progress{display:block;width:100%;height:1em;margin:.6em 0;
  accent-color:#55ffff}
[data-emag-issue] .emag-hint{position:absolute;left:50%;top:8px;z-index:3;display:none;
  transform:translateX(-50%);padding:4px 12px;background:#0000aa;color:#fff;
  border:1px solid #aaa;font:15px/1.4 system-ui,sans-serif;pointer-events:none;white-space:nowrap}
[data-emag-issue].emag-running:not(.emag-focused) .emag-hint,
[data-emag-issue].emag-over .emag-hint{display:block}
[data-emag-issue] .emag-controls{position:absolute;top:6px;right:6px;z-index:2;display:flex;gap:6px}
[data-emag-issue] .emag-screen{position:absolute;display:block;touch-action:none}
[data-emag-issue] .emag-message{position:absolute;inset:0;display:none;padding:2em;color:#ccc;
  font:15px/1.5 system-ui,sans-serif;overflow:auto;white-space:pre-wrap;word-break:break-word}
[data-emag-issue] .emag-message b{color:#fff;font-size:1.15em}
[data-emag-issue] .emag-message ul{margin:.5em 0;white-space:normal}
[data-emag-issue] .emag-message a{color:#8cf}
[data-emag-issue] .emag-controls button{opacity:0;background:#282828;color:#ddd;
  border:1px solid #666;border-radius:4px;line-height:0;padding:5px;cursor:pointer;
  transition:opacity .2s;touch-action:none}
[data-emag-issue]:hover .emag-controls button,[data-emag-issue] .emag-controls button:focus,
[data-emag-issue].emag-touchable .emag-controls button{opacity:1}
[data-emag-issue] .emag-controls button[aria-pressed=true]{background:#0000aa;color:#fff}
[data-emag-issue] .emag-touch{position:absolute;left:0;right:0;bottom:0;z-index:2;display:none;
  justify-content:center;flex-wrap:nowrap;gap:4px;padding:4px;background:#000}
[data-emag-issue].emag-touchable .emag-touch{display:flex}
[data-emag-issue] .emag-touch button{flex:0 1 3.6em;min-width:0;min-height:2.6em;padding:0;
  color:#eee;background:#3c3c3c;border:1px solid #777;border-radius:5px;
  font:15px system-ui,sans-serif;overflow:hidden}
[data-emag-issue].emag-drop{box-shadow:inset 0 0 0 4px #5a8}
[data-emag-issue] .emag-live,[data-emag-issue] .emag-text{position:absolute;width:1px;height:1px;
  overflow:hidden;clip-path:inset(50%);white-space:nowrap}
[data-emag-issue].emag-portrait.emag-reading .emag-text{clip-path:none;width:auto;height:auto;
  left:0;right:0;overflow:auto;padding:8px 10px;background:#000;color:#ccc;white-space:normal}
[data-emag-issue] .emag-text pre{margin:0;font:14px/1.35 "Lucida Console",Consolas,monospace;
  white-space:pre-wrap;word-break:break-word}
[data-emag-issue] .emag-notice{position:absolute;left:50%;bottom:12%;z-index:3;max-width:80%;
  transform:translateX(-50%);padding:6px 14px;background:#aa0000;color:#fff;border:1px solid #fff;
  font:15px/1.4 system-ui,sans-serif}
[data-emag-issue] .emag-notice[hidden]{display:none}
`;

const scriptUrl = (typeof document !== 'undefined' && document.currentScript &&
  document.currentScript.src) || (typeof location !== 'undefined' ? location.href : '');
// The WebAssembly module, compiled once for every reader of the page, and how much of it has
// come: the readers' loading states listen.
let compiled = null;
const moduleLoad = {loaded: 0, total: kModuleBytes, listeners: new Set()};

// The total a response's body will have, when it is known: a compressed body's header gives
// the compressed size, which the bytes read (unpacked by the browser) soon pass.
function bodyTotal(response) {
  if (response.headers.get('content-encoding')) return 0;
  return Number(response.headers.get('content-length')) || 0;
}

// `stream` passed through as it is read, `onBytes(bytes so far)` told at each piece.
function countBytes(stream, onBytes) {
  let count = 0;
  return stream.pipeThrough(new TransformStream({
    transform(chunk, controller) {
      count += chunk.length;
      onBytes(count);
      controller.enqueue(chunk);
    },
  }));
}

function compiledModule() {
  if (!compiled) {
    const url = new URL('emag-core.wasm', scriptUrl);
    compiled = fetch(url).then(async (response) => {
      if (!response.ok) throw new Error(`cannot fetch ${url}: HTTP ${response.status}`);
      moduleLoad.total = moduleLoad.total || bodyTotal(response);
      const body = countBytes(response.body, (bytes) => {
        moduleLoad.loaded = bytes;
        for (const listener of moduleLoad.listeners) listener();
      });
      // A server that sends the module with another type than application/wasm cannot have it
      // compiled as it comes.
      const type = response.headers.get('content-type') || '';
      if (WebAssembly.compileStreaming && type.startsWith('application/wasm')) {
        return WebAssembly.compileStreaming(new Response(body,
          {headers: {'content-type': 'application/wasm'}}));
      }
      return WebAssembly.compile(await new Response(body).arrayBuffer());
    });
  }
  return compiled;
}

// A failure to open an issue, as the page shows it: a headline and the lines of what was tried.
// For a pack, `issues` are its issues and `openIssue(name)` opens one.
class IssueError extends Error {
  constructor(headline, lines, issues = [], openIssue = null, issueHref = null) {
    super([headline, ...lines].join('\n'));
    this.headline = headline;
    this.lines = lines;
    this.issues = issues;
    this.openIssue = openIssue;
    this.issueHref = issueHref;
  }
}

const cannotOpen = (...lines) => new IssueError('The issue cannot be opened.', lines);

// What the issue layer of the module says an issue is made of: {dat: the six DAT names, frame:
// the frame file's name, max_bytes: the most the files an issue uses may hold together}.
function issueNames(module) {
  return JSON.parse(module.UTF8ToString(module._emag_issue_names()));
}

// The bytes at `url`, or a line that says why there are none; a body of more than `limit` bytes
// is refused as soon as it passes it. `onBytes(bytes so far, total or 0)` follows the body.
async function fetchBytes(url, limit, onBytes = null) {
  let response;
  try {
    response = await fetch(url, {cache: 'no-cache'});
  } catch {
    return {failure: `${url}: no answer (the server is not reachable, or it does not let ` +
      'this page read it: a file of another site needs CORS)'};
  }
  if (!response.ok) {
    return {failure: `${url}: HTTP ${response.status} ${response.statusText}`.trim()};
  }
  const total = bodyTotal(response);
  const body = onBytes ? countBytes(response.body, (bytes) => onBytes(bytes, total))
    : response.body;
  const bytes = await readLimited(body, limit === undefined ? Infinity : limit);
  if (!bytes) return {failure: `${url}: larger than ${limit} bytes`, tooLarge: true};
  return {bytes};
}

// A stream's bytes, or null as soon as they pass `limit` (the stream is then cancelled).
async function readLimited(stream, limit) {
  const reader = stream.getReader();
  const chunks = [];
  let size = 0;
  for (;;) {
    const {done, value} = await reader.read();
    if (done) break;
    size += value.length;
    if (size > limit) {
      reader.cancel().catch(() => {});
      return null;
    }
    chunks.push(value);
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

// The deflated `bytes` unpacked, or null when they do not unpack or unpack to more than `limit`.
function inflateRaw(bytes, limit) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
  return readLimited(stream, limit).catch(() => null);
}

// The names of the files that the frame file `bytes` names beside it (its header).
function frameNames(module, bytes) {
  const pointer = module._emag_alloc(bytes.length || 1);
  if (!pointer) return [];
  try {
    module.HEAPU8.set(bytes, pointer);
    return JSON.parse(module.UTF8ToString(module._emag_frame_names(pointer, bytes.length)));
  } finally {
    module._emag_free(pointer);
  }
}

// One reader: its element, its module instance and its machine. A new issue (a drop) makes a
// new instance; the old one is left suspended for the garbage collector.
class Reader {
  constructor(element) {
    this.element = element;
    this.instance = null;
    // Calls of keys() whose words are still to act on; they wait for a machine to start.
    this.waiters = [];
    this.frameCanvas = document.createElement('canvas');
    this.frameCanvas.width = kWidth;
    this.frameCanvas.height = kHeight;
    this.frameContext = this.frameCanvas.getContext('2d', {alpha: false});
    // The frame on the display: the module's own pixels, viewed where they are in its memory
    // (frameView()), so that a changed band goes from there to the canvas in one copy.
    this.frameModule = null;
    this.frameOffset = 0;
    this.imageData = new ImageData(kWidth, kHeight);
    this.factor = 0;  // the screen canvas holds the frame repeated this many times each way
    this.buildElement();
    this.api = this.makeApi();
    element.emag = this.api;
  }

  buildElement() {
    const element = this.element;
    element.textContent = '';
    if (!element.hasAttribute('tabindex')) element.tabIndex = 0;
    // One control that takes the keys as they are: a screen reader passes them through.
    element.setAttribute('role', 'application');
    if (!element.hasAttribute('aria-label')) element.setAttribute('aria-label', 'emag, the magazine reader');
    this.screen = document.createElement('canvas');
    this.screen.className = 'emag-screen';
    this.screen.setAttribute('aria-hidden', 'true');
    // The canvas hands its drawing to an OffscreenCanvas, drawn on this thread: its frames go
    // to the browser's compositor as they are, without the page's own painting and compositing
    // of the canvas at every refresh (which cost as much again as the drawing).
    this.screenTarget = this.screen.transferControlToOffscreen
      ? this.screen.transferControlToOffscreen() : this.screen;
    this.screenContext = this.screenTarget.getContext('2d', {alpha: false});
    this.message = document.createElement('div');
    this.message.className = 'emag-message';
    this.message.setAttribute('role', 'alert');
    // What is being fetched while the reader starts, in the reader's own colours.
    this.loading = document.createElement('div');
    this.loading.className = 'emag-loading';
    this.loading.setAttribute('role', 'status');
    const box = document.createElement('div');
    box.className = 'emag-loading-box';
    this.loadingWhat = document.createElement('b');
    this.loadingProgress = document.createElement('progress');
    this.loadingProgress.setAttribute('aria-label', 'Loading');
    this.loadingBytes = document.createElement('div');
    box.append(this.loadingWhat, this.loadingProgress, this.loadingBytes);
    this.loading.append(box);
    this.hint = document.createElement('div');
    this.hint.className = 'emag-hint';
    this.hint.setAttribute('aria-hidden', 'true');
    // What a screen reader says: the highlighted menu and item as they change, the article
    // opened; and in the viewer the rows on the screen as text (shown on a phone held upright).
    this.live = document.createElement('div');
    this.live.className = 'emag-live';
    this.live.setAttribute('aria-live', 'polite');
    this.readable = document.createElement('section');
    this.readable.className = 'emag-text';
    this.readable.setAttribute('aria-label', 'The article\'s rows on the screen');
    this.readableText = document.createElement('pre');
    this.readable.append(this.readableText);
    this.notice = document.createElement('div');
    this.notice.className = 'emag-notice';
    this.notice.setAttribute('role', 'status');
    this.notice.hidden = true;
    this.shownValue = null;
    this.shownWaiters = [];
    // The buttons never take the focus from the reader: a press on one leaves the keys there.
    const controlButton = (className, label, title, svgPath) => {
      const button = document.createElement('button');
      button.className = className;
      button.type = 'button';
      button.tabIndex = -1;
      button.title = title;
      button.setAttribute('aria-label', label);
      button.innerHTML = '<svg width="16" height="16" viewBox="0 0 16 16" fill="none" ' +
        `stroke="currentColor" stroke-width="2" aria-hidden="true"><path d="${svgPath}"/></svg>`;
      button.addEventListener('pointerdown', (event) => {
        event.preventDefault();
        this.element.focus({preventScroll: true});
      });
      return button;
    };
    const fast = controlButton('emag-fast', 'Fast-forward', 'Fast-forward while held (` key)',
      'M1 2l7 6-7 6zM8 2l7 6-7 6z');
    fast.setAttribute('aria-pressed', 'false');
    fast.addEventListener('pointerdown', (event) => {
      fast.setPointerCapture(event.pointerId);
      this.fastForward(true);
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      fast.addEventListener(type, () => this.fastForward(false));
    }
    this.fastButton = fast;
    const full = controlButton('emag-full', 'Full screen', 'Full screen (F11, or a double click)',
      'M1 6V1h5M10 1h5v5M15 10v5h-5M6 15H1v-5');
    full.addEventListener('click', (event) => {
      event.stopPropagation();
      this.toggleFullscreen();
    });
    const controls = document.createElement('div');
    controls.className = 'emag-controls';
    controls.append(fast, full);
    const touch = document.createElement('div');
    touch.className = 'emag-touch';
    for (const [code, label, name] of kTouchKeys) {
      const button = document.createElement('button');
      button.type = 'button';
      button.tabIndex = -1;
      button.textContent = label;
      button.setAttribute('aria-label', name);
      button.addEventListener('pointerdown', (event) => {
        event.preventDefault();
        this.element.focus({preventScroll: true});
        if (this.ended) {
          this.restart();
          return;
        }
        this.keyDown(code, 0, false);
      });
      for (const type of ['pointerup', 'pointercancel', 'pointerleave']) {
        button.addEventListener(type, () => this.keyUp(code));
      }
      touch.appendChild(button);
    }
    this.touch = touch;
    element.append(this.screen, this.message, this.loading, this.hint, this.live, this.readable,
      this.notice, controls, touch);
    this.showLoading('Fetching the reader');
    const onModuleBytes = () => {
      if (this.stage === 'module') {
        this.showLoading('Fetching the reader', moduleLoad.loaded, moduleLoad.total);
      }
    };
    this.stage = 'module';
    moduleLoad.listeners.add(onModuleBytes);
    onModuleBytes();
    if (navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches) {
      element.classList.add('emag-touchable');
    }

    element.addEventListener('keydown', (event) => this.onKeyDown(event));
    element.addEventListener('keyup', (event) => {
      if (event.code === 'Tab') return;
      if (event.code === kFastForwardCode) {
        this.fastForward(false);
        return;
      }
      this.keyUp(event.code);
    });
    // The reader runs with or without the focus; only the keys need it. Without it the reader
    // says so, and a first click or tap there only gives it the focus.
    element.addEventListener('focus', () => this.setFocused(true));
    element.addEventListener('blur', () => {
      this.setFocused(false);
      this.fastForward(false);
      this.call('emag_blur');
      this.wake();
    });
    element.addEventListener('pointerdown', (event) => {
      const focused = this.focused;
      element.focus({preventScroll: true});
      if (!focused || event.target !== this.screen || event.button > 0) return;
      if (this.ended) {
        this.restart();
        return;
      }
      this.screen.setPointerCapture(event.pointerId);
      this.gesture = {id: event.pointerId, x: event.clientX, y: event.clientY, dragging: false,
        samples: [{y: event.clientY, t: event.timeStamp}]};
    });
    this.screen.addEventListener('pointermove', (event) => this.onPointerMove(event));
    this.screen.addEventListener('pointerup', (event) => this.onPointerUp(event));
    this.screen.addEventListener('pointercancel', () => {
      this.gesture = null;
    });
    element.addEventListener('dblclick', () => this.toggleFullscreen());
    // With the focus, the wheel over the reader is the window's: a notch a Down or an Up (in
    // the viewer the scrolling speed, in a drop-down the highlight), and the page stays put.
    // A touchpad's small steps add up to notches.
    element.addEventListener('wheel', (event) => {
      if (!this.focused || !this.instance || !this.instance.started || this.ended) return;
      event.preventDefault();
      const perNotch = [100, 3, 1][event.deltaMode] || 100;
      this.wheelRest = (this.wheelRest || 0) + event.deltaY / perNotch;
      const notches = Math.trunc(this.wheelRest);
      if (notches === 0) return;
      this.wheelRest -= notches;
      this.call('emag_wheel', notches);
      this.wake();
    }, {passive: false});
    // The copy command (Ctrl+C, or the browser's menu) copies the text on the screen.
    element.addEventListener('copy', (event) => {
      if (!this.instance || !this.instance.started) return;
      event.clipboardData.setData('text/plain', this.callText('emag_screen_text'));
      event.preventDefault();
    });
    element.addEventListener('dragover', (event) => {
      event.preventDefault();
      element.classList.add('emag-drop');
    });
    element.addEventListener('dragleave', () => element.classList.remove('emag-drop'));
    element.addEventListener('drop', (event) => {
      event.preventDefault();
      element.classList.remove('emag-drop');
      this.openDropped(event.dataTransfer.files);
    });
    new ResizeObserver(() => this.layout()).observe(element);
    // A move to a screen of another pixel density (or a zoom) changes the whole factor.
    const watchRatio = () => {
      matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener('change', () => {
        this.layout();
        watchRatio();
      }, {once: true});
    };
    watchRatio();
  }

  makeApi() {
    const reader = this;
    let resolveReady;
    let rejectReady;
    const ready = new Promise((resolve, reject) => {
      resolveReady = resolve;
      rejectReady = reject;
    });
    // Whoever does not wait on it is told through the page, not through an unhandled rejection.
    ready.catch(() => {});
    this.resolveReady = resolveReady;
    this.rejectReady = rejectReady;
    return {
      ready,
      element: this.element,
      get frame() { return reader.instance ? reader.call('emag_frame') : 0; },
      get ended() { return reader.ended; },
      get exitCode() { return reader.exitCode; },
      keys: (words) => reader.keys(String(words)),
      shot: () => reader.frameSource().toDataURL('image/png'),
      text: () => reader.instance && reader.instance.started ? reader.callText('emag_screen_text')
        : '',
      state: () => JSON.parse(reader.callText('emag_state')),
      keyLog: () => (reader.instance ? reader.callText('emag_key_log') : ''),
      shown: () => reader.shownValue,
    };
  }

  // Calls a plain (not suspending) export of the module. Emscripten's ccall is kept for the run
  // alone: while the run is suspended it would take any other call for an asynchronous one.
  call(name, ...args) {
    const module = this.instance && this.instance.module;
    return module ? module['_' + name](...args) : 0;
  }

  // The same with a string as the first argument.
  callWithString(name, text, ...args) {
    const module = this.instance && this.instance.module;
    if (!module) return 0;
    const bytes = new TextEncoder().encode(text + '\0');
    const pointer = module._emag_alloc(bytes.length);
    if (!pointer) return 0;
    module.HEAPU8.set(bytes, pointer);
    try {
      return module['_' + name](pointer, ...args);
    } finally {
      module._emag_free(pointer);
    }
  }

  callText(name, text) {
    const module = this.instance && this.instance.module;
    if (!module) return 'null';
    const result = text === undefined ? this.call(name) : this.callWithString(name, text);
    return module.UTF8ToString(result);
  }

  // Starts a machine on the issue at `url`, or on `source` when given: {bytes, label} (a zip
  // archive and what messages call it) or {dropped} (the files dropped on the reader). `folder`
  // names one issue of a pack.
  async open(url, source, folder = '') {
    this.lastOpen = [url, source, folder];
    this.ended = false;
    this.exitCode = null;
    this.fastForward(false);
    this.element.classList.remove('emag-running', 'emag-over');
    this.hideMessage();
    this.stage = 'module';
    this.showLoading('Fetching the reader', moduleLoad.loaded, moduleLoad.total);
    const instance = {module: null, alive: true, started: false};
    if (this.instance) this.instance.alive = false;
    this.instance = instance;
    let issue;
    try {
      const module = instance.module = await this.createModule(instance);
      if (!instance.alive) return;
      this.stage = 'issue';
      this.showLoading(`Fetching the issue: ${source ? source.label || 'the dropped files' : url.href}`);
      const names = issueNames(module);
      if (!source) issue = await this.fetchIssue(module, names, url, folder);
      else if (source.bytes) issue = await this.readZip(module, names, source, folder, url);
      else issue = await this.readDropped(module, names, source.dropped);
      if (!instance.alive) return;
      const fs = module.FS;
      fs.mkdir('/issue');
      for (const [name, bytes] of issue.files) fs.writeFile('/issue/' + name, bytes);
      issue.frameName = issue.frameName || names.frame;
    } catch (error) {
      if (!instance.alive) return;
      this.showError(error);
      this.rejectReady(error);
      return;
    }
    const enhanced = this.enhancedKeys() ? 1 : 0;
    const run = instance.module.ccall('emag_run', 'number', ['string', 'number', 'string'],
      ['/issue', enhanced, issue.frameName], {async: true});
    instance.started = true;
    // The frame file's name for the issue, read as the run started, before any other name.
    const name = this.callText('emag_issue_name');
    if (name) this.issueName = name;
    if (this.fastHeld) this.call('emag_fast_forward', 1);
    this.stage = 'running';
    this.setHint();
    this.element.classList.add('emag-running');
    this.settleWaiters();
    const code = await run;
    if (!instance.alive) return;
    this.ended = true;
    this.exitCode = code;
    this.fastForward(false);
    this.element.classList.add('emag-over');
    this.setHint();
    this.settleWaiters();
  }

  // A drag or swipe: past a few pixels it is no click, and in an article it sets the scrolling
  // speed from the speed of its last tenth of a second.
  onPointerMove(event) {
    const gesture = this.gesture;
    if (!gesture || gesture.id !== event.pointerId) return;
    if (Math.hypot(event.clientX - gesture.x, event.clientY - gesture.y) > 8) {
      gesture.dragging = true;
    }
    gesture.samples.push({y: event.clientY, t: event.timeStamp});
    while (gesture.samples.length > 2 && event.timeStamp - gesture.samples[0].t > 100) {
      gesture.samples.shift();
    }
    if (!gesture.dragging) return;
    const first = gesture.samples[0];
    const frames = (event.timeStamp - first.t) * 70.0866 / 1000;
    if (frames <= 0) return;
    const lines = (first.y - event.clientY) / this.screen.getBoundingClientRect().height * kHeight;
    this.call('emag_drag', lines / frames);
    this.wake();
  }

  // A click or tap: the keys it means where it landed, in text cells of the frame.
  onPointerUp(event) {
    const gesture = this.gesture;
    this.gesture = null;
    if (!gesture || gesture.id !== event.pointerId || gesture.dragging) return;
    const box = this.screen.getBoundingClientRect();
    const column = Math.floor((event.clientX - box.left) / box.width * 80);
    const row = Math.floor((event.clientY - box.top) / box.height * 25);
    if (this.call('emag_click', column, row) > 0) this.wake();
  }

  // What the program shows now (its screen, the highlighted menu and item, the open article).
  onShown(shown) {
    const previous = this.shownValue || {};
    this.shownValue = shown;
    const moved = shown.screen !== previous.screen || shown.menu !== previous.menu ||
      shown.item !== previous.item;
    if (shown.screen === 'menus' && moved) {
      this.live.textContent = `${shown.menu_title}: ${shown.item_title || 'no item'}`;
    } else if (shown.screen === 'viewer' && previous.screen !== 'viewer') {
      this.live.textContent = `${shown.article_title || shown.item_title}, ${shown.rows} rows`;
    } else if (shown.screen === 'exit' && previous.screen !== 'exit') {
      this.live.textContent = 'The end of the issue';
    }
    const reading = shown.screen === 'viewer';
    this.element.classList.toggle('emag-reading', reading);
    clearTimeout(this.readableTimer);
    if (reading) {
      // The copy follows the article once it rests, not at every row it scrolls by.
      this.readableTimer = setTimeout(() => this.updateReadable(), 250);
    } else {
      this.readableText.textContent = '';
    }
    if (this.ownsAddress) this.showAddress(shown);
    this.shownWaiters = this.shownWaiters.filter(({test, resolve}) => {
      if (!test(shown)) return true;
      resolve(shown);
      return false;
    });
  }

  // The first value of what the program shows that passes `test` (the present one, if it does).
  untilShown(test) {
    if (this.shownValue && test(this.shownValue)) return Promise.resolve(this.shownValue);
    return new Promise((resolve) => this.shownWaiters.push({test, resolve}));
  }

  // The article's rows above the viewer's header, as text.
  updateReadable() {
    if (!this.instance || !this.instance.started) return;
    const rows = this.callText('emag_screen_text').split('\n').slice(0, 20);
    while (rows.length > 0 && rows[rows.length - 1].trim() === '') rows.pop();
    this.readableText.textContent = rows.join('\n');
  }

  // The tab's title names the issue and the open article, and the address's fragment is the
  // open article's (#item=MENU/ITEM), so that the address shares what is on the screen.
  showAddress(shown) {
    const reading = shown.screen === 'viewer';
    const article = shown.article_title || shown.item_title;
    // What is shown changes at every frame while an article scrolls; the title only now and then.
    const title = reading && article ? `${article} \u2013 ${this.issueName} \u2013 emag`
      : `${this.issueName} \u2013 emag`;
    if (document.title !== title) document.title = title;
    const address = new URL(location.href);
    address.hash = reading ? `item=${shown.menu}/${shown.item}` : '';
    const text = address.hash ? address.href : address.href.replace(/#$/, '');
    if (text !== location.href) history.replaceState(history.state, '', text);
  }

  // Opens item `item` of menu `menu` (numbers from 1), or the first item titled `title` (any
  // case, blanks at the ends left out), as soon as the menus show, the intro and the menus
  // passed by the fast-forward; an item the issue does not have leaves the menus open with a
  // message.
  async openItem(menu, item, asked, title = null) {
    this.fastForward(true);
    const instance = this.instance;
    // The intro ends at a key (which waits in the BIOS buffer until the intro reads it; the
    // menus ignore it should the intro take none).
    await this.untilShown((value) => value.screen !== 'starting');
    if (this.instance !== instance) return;
    this.keys('space');
    const shown = await this.untilShown((value) => value.screen === 'menus' ||
      value.screen === 'exit');
    if (this.instance !== instance) return;
    const moves = [];
    if (title !== null) {
      // Found by its title, the item is already highlighted.
      const found = await this.findItem(title, instance);
      if (this.instance !== instance) return;
      if (found) [menu, item] = found;
    } else {
      for (let m = shown.menu; m !== menu && menu >= 1 && menu <= 4; m = m % 4 + 1) {
        moves.push('right');
      }
      for (let i = 1; i < item; ++i) moves.push('down');
    }
    // The menu loop takes one key a pass of two frames.
    if (moves.length > 0) await this.keys(`${moves.join(' ')} wait:${2 * moves.length + 4}`);
    const now = this.shownValue;
    if (this.instance !== instance) return;
    if (now.screen === 'menus' && now.menu === menu && now.item === item && now.item_title) {
      await this.keys('enter');
      await this.untilShown((value) => value.screen !== 'menus');
    } else {
      this.showNotice(`This issue has no item ${asked}: the menus are open.`);
    }
    if (this.instance === instance) this.fastForward(false);
  }

  // Walks the drop-downs from the first menu's first item, reading what the program shows, to
  // the first item titled `title`: its menu and item, or null. The menu loop takes one key a
  // pass of two frames, so each step waits for the highlight to move.
  async findItem(title, instance) {
    const wanted = title.trim().toLowerCase();
    const same = (value) => (value.item_title || '').trim().toLowerCase() === wanted;
    let now = this.shownValue;
    if (now.screen !== 'menus') return null;
    for (let m = now.menu; m !== 1; m = m % 4 + 1) await this.keys('right wait:4');
    for (let menus = 0; menus < 4; ++menus) {
      now = this.shownValue;
      if (this.instance !== instance || now.screen !== 'menus') return null;
      for (let i = now.item; i > 1; --i) await this.keys('up wait:4');
      for (let i = 1; i <= (this.shownValue.item_count || 0); ++i) {
        now = this.shownValue;
        if (this.instance !== instance) return null;
        if (same(now)) return [now.menu, now.item];
        if (i < now.item_count) await this.keys('down wait:4');
      }
      await this.keys('right wait:4');
    }
    return null;
  }

  showNotice(text) {
    this.notice.textContent = text;
    this.notice.hidden = false;
    clearTimeout(this.noticeTimer);
    this.noticeTimer = setTimeout(() => {
      this.notice.hidden = true;
    }, 8000);
  }

  // After the program's end a key or a tap reads the issue again, from its start.
  restart() {
    if (!this.ended || !this.lastOpen) return;
    this.open(...this.lastOpen).catch((error) => {
      this.showError(error);
    });
  }

  setFocused(focused) {
    this.focused = focused;
    this.element.classList.toggle('emag-focused', focused);
    this.setHint();
  }

  // What the reader says over its picture: without the focus, that a click gives it the keys;
  // after the program's end, how to read again.
  setHint() {
    const touch = this.element.classList.contains('emag-touchable');
    if (!this.focused) {
      this.hint.textContent = touch ? 'Tap to read' : 'Click to read';
    } else {
      this.hint.textContent = touch ? 'Tap to read again' : 'Press a key to read again';
    }
  }

  // The fast-forward key or button held (true) or let go.
  fastForward(held) {
    if (this.fastHeld === held) return;
    this.fastHeld = held;
    this.fastButton.setAttribute('aria-pressed', String(held));
    if (this.instance && this.instance.started) this.call('emag_fast_forward', held ? 1 : 0);
    this.wake();
  }

  // The loading state: what is being fetched, and how many bytes of how many when known.
  showLoading(what, loaded = 0, total = 0) {
    this.loading.hidden = false;
    this.loadingWhat.textContent = what;
    const progress = this.loadingProgress;
    const kb = (bytes) => `${Math.round(bytes / 1024)} KB`;
    if (total > 0) {
      progress.max = total;
      progress.value = Math.min(loaded, total);
      this.loadingBytes.textContent = `${kb(Math.min(loaded, total))} of ${kb(total)}`;
    } else {
      progress.removeAttribute('value');
      this.loadingBytes.textContent = loaded > 0 ? kb(loaded) : '\u00a0';
    }
  }

  hideLoading() {
    this.loading.hidden = true;
  }

  enhancedKeys() {
    if (this.element.hasAttribute('data-emag-enhanced-keys')) {
      return this.element.getAttribute('data-emag-enhanced-keys') !== 'false';
    }
    const value = new URLSearchParams(location.search).get('enhanced-keys');
    return value !== null && value !== '0' && value !== 'false';
  }

  createModule(instance) {
    return createEmagModule({
      instantiateWasm: (imports, done) => {
        compiledModule()
          .then((module) => WebAssembly.instantiate(module, imports))
          .then((wasm) => done(wasm))
          .catch((error) => {
            const failure = new IssueError('The reader could not start.', [String(error)]);
            this.showError(failure);
            this.rejectReady(failure);
          });
        return {};
      },
      print: () => {},
      printErr: (text) => console.warn('emag:', text),
      emagPresent: (rgba, rects) => {
        if (!instance.alive) return;
        this.frameModule = instance.module;
        this.frameOffset = rgba.byteOffset;
        const changed = [];
        for (let i = 0; i < rects.length; i += 4) {
          changed.push({x: rects[i], y: rects[i + 1], width: rects[i + 2], height: rects[i + 3]});
        }
        this.drawScreen(changed);
        if (!this.loading.hidden) this.hideLoading();
        this.resolveReady(this.api);
      },
      emagShown: (shown) => {
        if (instance.alive) this.onShown(shown);
      },
      emagWaitForRefresh: () => {
        if (!instance.alive) return new Promise(() => {});
        this.settleWaiters();
        return new Promise((resolve) => requestAnimationFrame(() => resolve()));
      },
      // A picture at rest: a timer instead of the refreshes, ended early by input (wake()).
      // A hidden tab waits for the refresh that comes when it is shown again.
      emagSleep: (ms) => {
        if (!instance.alive) return new Promise(() => {});
        this.settleWaiters();
        if (document.hidden) return new Promise((resolve) => requestAnimationFrame(() => resolve()));
        return new Promise((resolve) => {
          const timer = setTimeout(() => this.wake(), ms);
          this.sleeping = () => {
            clearTimeout(timer);
            resolve();
          };
        });
      },
    });
  }

  async fetchIssue(module, names, url, folder) {
    const label = url.href;
    const what = `Fetching the issue: ${label}`;
    if (/\.zip$/i.test(url.pathname)) {
      const {bytes, failure} = await fetchBytes(url, undefined,
        (loaded, total) => this.showLoading(what, loaded, total));
      if (!bytes) throw cannotOpen(`Tried ${failure}`);
      return this.readZip(module, names, {bytes, label}, folder, url);
    }
    let directory = url.pathname.endsWith('/') ? url : new URL(url.pathname + '/' +
      url.search, url);
    // An issue of a pack in a directory is its folder there.
    if (folder) directory = new URL(encodeURIComponent(folder) + '/', directory);
    const files = new Map();
    const failures = names.dat.map(() => []);
    let total = 0;
    // The bytes of the files coming, by name, for the loading state.
    const coming = new Map();
    const onBytes = (name) => (loaded) => {
      coming.set(name, loaded);
      let sum = 0;
      for (const bytes of coming.values()) sum += bytes;
      this.showLoading(what, sum, 0);
    };
    const tooLarge = () => cannotOpen(`The issue's files at ${directory.href} hold more than ` +
      `the ${names.max_bytes} bytes the reader reads of an issue.`);
    await Promise.all(names.dat.map(async (name, index) => {
      for (const spelling of [name, name.toUpperCase()]) {
        const fetched = await fetchBytes(new URL(spelling, directory), names.max_bytes,
          onBytes(name));
        if (fetched.tooLarge) throw tooLarge();
        if (fetched.bytes) {
          files.set(name, fetched.bytes);
          total += fetched.bytes.length;
          return;
        }
        failures[index].push(fetched.failure);
      }
    }));
    if (total > names.max_bytes) throw tooLarge();
    if (files.size === 0) {
      throw cannotOpen(`None of the six DAT files could be fetched from ${directory.href}`,
        'Tried:', ...failures.flat().map((line) => '  ' + line));
    }
    return {files, frameName: await this.fetchFrame(module, names, directory, files)};
  }

  // The issue's frame file in `directory` and the header pictures it names, added to `files`;
  // what warnings call the frame file. An issue without one has the reader's own frame.
  async fetchFrame(module, names, directory, files) {
    for (const spelling of [names.frame, names.frame.toUpperCase()]) {
      const url = new URL(spelling, directory);
      const {bytes} = await fetchBytes(url, names.max_bytes);
      if (!bytes) continue;
      files.set(spelling, bytes);
      for (const name of frameNames(module, bytes)) {
        for (const picture of new Set([name, name.toLowerCase(), name.toUpperCase()])) {
          const fetched = await fetchBytes(new URL(encodeURIComponent(picture), directory),
            names.max_bytes);
          if (fetched.bytes) {
            files.set(picture, fetched.bytes);
            break;
          }
        }
      }
      return url.href;
    }
    return null;
  }

  // The issue of a zip archive, as the issue layer chooses it: its DAT files and frame file,
  // then the pictures the frame file names, each unpacked no further than its listed size and
  // all together within the reader's bound. A pack is an error that lists its issues.
  async readZip(module, names, source, folder, url) {
    const {bytes, label} = source;
    const pointer = module._emag_alloc(bytes.length || 1);
    if (!pointer) throw cannotOpen(`${label} (${bytes.length} bytes) does not fit in memory.`);
    let listing;
    try {
      module.HEAPU8.set(bytes, pointer);
      listing = JSON.parse(module.ccall('emag_zip_dat_files', 'string',
        ['number', 'number', 'string', 'string'], [pointer, bytes.length, label, folder]));
    } finally {
      module._emag_free(pointer);
    }
    if (listing.error) {
      throw cannotOpen(`${label} is not a zip archive this page can read: ${listing.error}.`);
    }
    if (listing.kind === 'pack') {
      const query = url && !this.element.getAttribute('data-emag-issue');
      throw new IssueError('Choose an issue.', [`${listing.message}.`], listing.issues,
        (name) => this.open(url, source, name), query ? (name) => {
          const address = new URL(location.href);
          address.searchParams.set('in', name);
          return address.href;
        } : null);
    }
    if (listing.kind !== 'issue') throw cannotOpen(`${listing.message}.`);
    const fail = (file, why) => cannotOpen(`${file.path} in ${label} ${why}.`);
    let total = 0;
    const count = (file) => {
      total += file.size;
      if (total > names.max_bytes) {
        throw fail(file, `would take the issue's files past the ${names.max_bytes} bytes the ` +
          'reader reads of an issue');
      }
    };
    // Every member is checked before any is unpacked.
    listing.files.forEach(count);
    const unpack = async (file) => {
      if (file.encrypted) throw fail(file, 'is encrypted');
      const data = bytes.subarray(file.offset, file.offset + file.compressed);
      let out;
      if (file.method === 0) out = data.slice();
      else if (file.method === 8) out = await inflateRaw(data, file.size);
      else throw fail(file, `is packed with method ${file.method}, which the page cannot unpack`);
      if (!out || out.length !== file.size || this.crc32(module, out) !== file.crc) {
        throw fail(file, 'is damaged (its data does not unpack to what the archive lists)');
      }
      return out;
    };
    const files = new Map();
    let frameName = null;
    for (const file of listing.files) {
      const out = await unpack(file);
      files.set(file.name, out);
      if (file.name.toLowerCase() !== names.frame) continue;
      frameName = `${label}:${file.name}`;
      for (const name of frameNames(module, out)) {
        const picture = listing.beside.find((member) =>
          member.name.toLowerCase() === name.toLowerCase());
        if (!picture || files.has(picture.name)) continue;
        count(picture);
        files.set(picture.name, await unpack(picture));
      }
    }
    return {files, frameName};
  }

  crc32(module, bytes) {
    const pointer = module._emag_alloc(bytes.length || 1);
    if (!pointer) throw cannotOpen(`The issue's files (${bytes.length} bytes) do not fit in memory.`);
    module.HEAPU8.set(bytes, pointer);
    const crc = module._emag_crc32(pointer, bytes.length);
    module._emag_free(pointer);
    return crc;
  }

  async openDropped(fileList) {
    const dropped = Array.from(fileList || []);
    const zip = dropped.find((file) => /\.zip$/i.test(file.name));
    if (zip) {
      this.open(null, {bytes: new Uint8Array(await zip.arrayBuffer()), label: zip.name});
      return;
    }
    // Files that hold no DAT file leave the running reader as it is.
    const module = this.instance && this.instance.module;
    const names = module ? issueNames(module) : null;
    if (names && !dropped.some((file) => names.dat.includes(file.name.toLowerCase()))) {
      this.showError(this.nothingDropped(names, dropped));
      return;
    }
    this.open(null, {dropped});
  }

  nothingDropped(names, dropped) {
    return new IssueError('Nothing to open.', [
      `Drop a .zip of an issue, or its DAT files (${names.dat.join(', ')}).`,
      `Dropped: ${dropped.map((file) => file.name).join(', ') || 'nothing'}`]);
  }

  // Dropped files: the DAT files, and the frame file with the pictures it names.
  async readDropped(module, names, dropped) {
    const files = new Map();
    let frameName = null;
    let total = 0;
    const read = async (file) => {
      total += file.size;
      if (total > names.max_bytes) {
        throw cannotOpen(`The dropped files hold more than the ${names.max_bytes} bytes the ` +
          'reader reads of an issue.');
      }
      return new Uint8Array(await file.arrayBuffer());
    };
    for (const file of dropped) {
      const name = file.name.toLowerCase();
      if (names.dat.includes(name)) files.set(name, await read(file));
    }
    if (files.size === 0) throw this.nothingDropped(names, dropped);
    const frame = dropped.find((file) => file.name.toLowerCase() === names.frame);
    if (frame) {
      const bytes = await read(frame);
      files.set(frame.name, bytes);
      frameName = frame.name;
      for (const name of frameNames(module, bytes)) {
        const picture = dropped.find((file) => file.name.toLowerCase() === name.toLowerCase());
        if (picture && !files.has(picture.name)) files.set(picture.name, await read(picture));
      }
    }
    return {files, frameName};
  }

  onKeyDown(event) {
    // Tab and Shift+Tab move the browser's focus, never the magazine.
    if (event.code === 'Tab') return;
    const plain = !event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
    if (event.code === 'F11' && plain) {
      event.preventDefault();
      this.toggleFullscreen();
      return;
    }
    if (event.code === kFastForwardCode && plain) {
      event.preventDefault();
      if (!event.repeat) this.fastForward(true);
      return;
    }
    // Ctrl+C is the browser's copy command, which copies the screen's text (the copy event
    // below); the magazine does not get it.
    if (event.code === 'KeyC' && event.ctrlKey && !event.altKey && !event.shiftKey) return;
    if (event.metaKey) return;
    if (this.ended) {
      if (/^(Shift|Control|Alt|Meta)/.test(event.code) || event.ctrlKey || event.altKey) return;
      event.preventDefault();
      if (!event.repeat) this.restart();
      return;
    }
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
      (event.altKey ? 4 : 0) | (event.getModifierState('CapsLock') ? 8 : 0) |
      (event.getModifierState('NumLock') ? 16 : 0);
    const used = this.keyDown(event.code, modifiers, event.repeat);
    // The program's own keys never scroll the page nor reach the browser's shortcuts; Ctrl or
    // Alt combinations stay the browser's.
    if (used && !event.altKey &&
        (!event.ctrlKey || event.code === 'Pause' || event.code === 'ScrollLock')) {
      event.preventDefault();
    }
  }

  keyDown(code, modifiers, repeat) {
    const module = this.instance && this.instance.module;
    if (!module || !this.instance.started) return false;
    const used = this.callWithString('emag_key_down', code, modifiers, repeat ? 1 : 0) === 1;
    this.wake();
    return used;
  }

  keyUp(code) {
    const module = this.instance && this.instance.module;
    if (module && this.instance.started) this.callWithString('emag_key_up', code);
    this.wake();
  }

  // Ends the machine's sleep through a picture at rest, if it sleeps.
  wake() {
    const sleeping = this.sleeping;
    this.sleeping = null;
    if (sleeping) sleeping();
  }

  keys(words) {
    return new Promise((resolve, reject) => {
      this.waiters.push({words, resolve, reject, queued: false});
      this.settleWaiters();
      this.wake();
    });
  }

  // Hands waiting script words to the machine once it runs, and settles the promises of those
  // acted on.
  settleWaiters() {
    if (!this.instance || !this.instance.started) return;
    const pending = !this.ended && this.call('emag_script_pending') === 1;
    this.waiters = this.waiters.filter((waiter) => {
      if (!waiter.queued) {
        if (this.ended) {
          waiter.resolve();
          return false;
        }
        const error = this.callText('emag_keys', waiter.words);
        waiter.queued = true;
        if (error) {
          waiter.reject(new Error(error));
          return false;
        }
        return true;
      }
      if (pending) return true;
      waiter.resolve();
      return false;
    });
  }

  layout() {
    const width = this.element.clientWidth;
    // On a touch screen the strip of keys takes the bottom, below the picture.
    const strip = this.element.classList.contains('emag-touchable') ? this.touch.offsetHeight : 0;
    const height = this.element.clientHeight - strip;
    if (!width || height <= 0) return;
    // The monitor's 4:3 picture, as large as fits, centred; on a screen held upright, at the
    // top, with the article's rows as text below it.
    const boxWidth = Math.min(width, height * 4 / 3);
    const boxHeight = boxWidth * 3 / 4;
    const portrait = height - boxHeight >= 160;
    this.element.classList.toggle('emag-portrait', portrait);
    const style = this.screen.style;
    style.width = boxWidth + 'px';
    style.height = boxHeight + 'px';
    style.left = (width - boxWidth) / 2 + 'px';
    style.top = (portrait ? 0 : (height - boxHeight) / 2) + 'px';
    this.readable.style.top = portrait ? boxHeight + 'px' : '';
    this.readable.style.bottom = portrait ? strip + 'px' : '';
    // Sharp at any size: the screen canvas holds each pixel of the frame repeated by the
    // largest whole factor that fits the display's own pixels (so HiDPI screens stay sharp),
    // and the browser smooths that to the final size.
    const ratio = window.devicePixelRatio || 1;
    const factor = Math.max(1, Math.min(Math.floor(boxWidth * ratio / kWidth),
      Math.floor(boxHeight * ratio / kHeight)));
    if (factor !== this.factor) {
      this.factor = factor;
      this.screenTarget.width = kWidth * factor;
      this.screenTarget.height = kHeight * factor;
      this.screenContext.imageSmoothingEnabled = false;
      this.drawScreen([{x: 0, y: 0, width: kWidth, height: kHeight}]);
    }
  }

  // Copies the `changed` rectangles of the frame onto the screen canvas. At a factor of 1 the
  // screen canvas is the frame itself; above, the frame canvas holds it and is scaled from.
  drawScreen(changed) {
    const factor = this.factor;
    const frame = this.frameView();
    for (const {x, y, width, height} of changed) {
      if (factor === 1) {
        this.screenContext.putImageData(frame, 0, 0, x, y, width, height);
      } else {
        this.frameContext.putImageData(frame, 0, 0, x, y, width, height);
        this.screenContext.drawImage(this.frameCanvas, x, y, width, height, x * factor,
          y * factor, width * factor, height * factor);
      }
    }
  }

  // The frame's pixels as image data: a view of the module's memory, made again when the
  // memory grew (which gives it a new buffer) or another machine draws; blank before the first
  // frame.
  frameView() {
    const module = this.frameModule;
    const data = this.imageData.data;
    if (module && (data.buffer !== module.HEAPU8.buffer || data.byteOffset !== this.frameOffset)) {
      this.imageData = new ImageData(new Uint8ClampedArray(module.HEAPU8.buffer, this.frameOffset,
        kWidth * kHeight * 4), kWidth, kHeight);
    }
    return this.imageData;
  }

  // A canvas that holds the 720x400 frame on the display. Above a factor of 1 that is the frame
  // canvas the screen is scaled from. At 1 it is the screen canvas, whose own picture lags a
  // frame behind what was drawn when the drawing went to its OffscreenCanvas: the frame canvas
  // then takes the OffscreenCanvas's pixels, read back as they are now.
  frameSource() {
    if (this.factor !== 1) return this.frameCanvas;
    if (this.screenTarget === this.screen) return this.screen;
    this.frameContext.putImageData(this.screenContext.getImageData(0, 0, kWidth, kHeight), 0, 0);
    return this.frameCanvas;
  }

  toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (this.element.requestFullscreen) {
      this.element.requestFullscreen().catch(() => {});
    }
    this.element.focus({preventScroll: true});
  }

  hideMessage() {
    this.message.style.display = 'none';
    this.screen.style.visibility = '';
  }

  showError(error) {
    this.hideLoading();
    this.element.classList.remove('emag-running');
    const headline = error instanceof IssueError ? error.headline : 'The reader stopped.';
    const lines = error instanceof IssueError ? error.lines : [String(error)];
    this.message.textContent = '';
    const title = document.createElement('b');
    title.textContent = headline;
    this.message.append(title, '\n' + lines.join('\n'));
    if (error instanceof IssueError && error.issues.length > 0) {
      const list = document.createElement('ul');
      list.className = 'emag-issues';
      for (const name of error.issues) {
        const link = document.createElement('a');
        link.textContent = name;
        link.href = error.issueHref ? error.issueHref(name) : '#';
        link.addEventListener('click', (event) => {
          event.preventDefault();
          error.openIssue(name);
        });
        const item = document.createElement('li');
        item.append(link);
        list.append(item);
      }
      this.message.append(list);
    }
    this.message.append('\n\nA .zip of an issue, or its DAT files, can also be dropped here.');
    this.message.style.display = 'block';
    this.screen.style.visibility = 'hidden';
  }
}

function issueUrl(element) {
  const named = element.getAttribute('data-emag-issue');
  if (named) return new URL(named, document.baseURI);
  const query = new URLSearchParams(location.search).get('issue');
  if (query) return new URL(query, document.baseURI);
  return new URL('sample/', scriptUrl);
}

// The issue of a pack to open: the element's data-emag-in, or with the issue of the page's
// query its `in` parameter.
function issueFolder(element) {
  if (element.hasAttribute('data-emag-in')) return element.getAttribute('data-emag-in');
  if (element.getAttribute('data-emag-issue')) return '';
  return new URLSearchParams(location.search).get('in') || '';
}

function start() {
  if (!document.getElementById('emag-style')) {
    const style = document.createElement('style');
    style.id = 'emag-style';
    style.textContent = kStyle;
    document.head.appendChild(style);
  }
  const elements = document.querySelectorAll('[data-emag-issue]');
  elements.forEach((element, index) => {
    if (element.emag) return;
    const reader = new Reader(element);
    if (index === 0) {
      window.emag = reader.api;
      element.focus({preventScroll: true});
    }
    reader.layout();
    let url;
    try {
      url = issueUrl(element);
    } catch (error) {
      reader.showError(new IssueError('The issue cannot be opened.',
        [`"${element.getAttribute('data-emag-issue')}" is not a URL.`]));
      reader.rejectReady(error);
      return;
    }
    const folder = issueFolder(element);
    reader.open(url, null, folder).catch((error) => {
      reader.showError(error);
      reader.rejectReady(error);
    });
    // The page's own reader keeps the page's address and title at what it shows, and opens the
    // item the address names: #item=MENU/ITEM (which the reader writes, so the newer) before
    // the query's ?item=.
    if (index === 0 && !element.getAttribute('data-emag-issue')) {
      reader.ownsAddress = true;
      reader.issueName = folder || decodeURIComponent(url.pathname.replace(/\/+$/, '')
        .split('/').pop()).replace(/\.zip$/i, '') || 'emag';
      const fromHash = new URLSearchParams(location.hash.slice(1)).get('item');
      const asked = fromHash || new URLSearchParams(location.search).get('item');
      if (asked) {
        const [, menu, item] = /^(\d+)\/(\d+)$/.exec(asked) || [];
        reader.openItem(Number(menu), Number(item), asked, menu ? null : asked);
      }
    }
  });
}

compiledModule();
if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', start);
} else {
  start();
}
