// The page around the game: keys from the focused game element, every screen
// line as a new element of a live region, the settings form, the code word's
// field, the trace for a report, and a fresh program for every start.
'use strict';

(function () {
  // For scripts and tests: the running game's trace lines, and its exit status
  // (null while it runs and before the first start).
  window.vaksotet = { trace: [], status: null };

  const texts = {
    hu: {
      press: 'Nyomj meg egy billentyűt az indításhoz.',
      loading: (percent) => `Töltés: ${percent}%`,
      loadingStarted: 'Töltés…',
      startsWhenLoaded: 'A játék a töltés végén indul.',
      running: 'A játék fut.',
      ended: 'A játéknak vége. Egy billentyűvel újra indul.',
      aborted: (what) => `A játék hibával leállt (${what}). Egy billentyűvel újra indul.`,
      fileUrl: 'A játékot webszerverről kell megnyitni (http vagy https), nem fájlként: például ./play --web, vagy a zip egy játékoldalon.',
      noWasm: 'A játékhoz WebAssembly és Web Audio kell: nyisd meg egy mai böngészőben (Chrome, Edge, Firefox, Safari).',
      loadFailed: 'A játék nem töltődött be; frissítsd az oldalt.',
      word: 'Kód',
      log: 'Képernyő',
      trace: 'A játék nyoma (trace) letöltése',
      settings: 'Beállítások (a következő indításkor érvényesek)',
      lang: 'Nyelv',
      music: 'Zene hangereje (dB, -40 és 6 között)',
      speech: 'Beszéd hangereje (dB, -40 és 6 között)',
      effects: 'Effektek hangereje (dB, -40 és 6 között)',
      hrtf: 'Térhatás fejhallgatóhoz (HRTF)',
      hrtfAuto: 'automatikus', hrtfOn: 'be', hrtfOff: 'ki (hangszórókhoz)',
      latency: 'Hangkésés', latencyLow: 'kicsi', latencyNormal: 'a böngészőé (ha a hang kattog)',
      otherLanguage: { code: 'en', name: 'English' },
    },
    en: {
      press: 'Press a key to start.',
      loading: (percent) => `Loading: ${percent}%`,
      loadingStarted: 'Loading…',
      startsWhenLoaded: 'The game starts when it has loaded.',
      running: 'The game is running.',
      ended: 'The game has ended. A key starts it again.',
      aborted: (what) => `The game stopped with an error (${what}). A key starts it again.`,
      fileUrl: 'Open the game from a web server (http or https), not as a file: for example ./play --web, or the zip on a game site.',
      noWasm: 'The game needs WebAssembly and Web Audio: open it in a current browser (Chrome, Edge, Firefox, Safari).',
      loadFailed: 'The game did not load; reload the page.',
      word: 'Code',
      log: 'Screen',
      trace: 'Download the trace of the game',
      settings: 'Settings (used at the next start)',
      lang: 'Language',
      music: 'Music volume (dB, -40 to 6)',
      speech: 'Speech volume (dB, -40 to 6)',
      effects: 'Effects volume (dB, -40 to 6)',
      hrtf: '3D sound for headphones (HRTF)',
      hrtfAuto: 'automatic', hrtfOn: 'on', hrtfOff: 'off (for loudspeakers)',
      latency: 'Sound latency', latencyLow: 'low', latencyNormal: "the browser's own (if the sound clicks)",
      otherLanguage: { code: 'hu', name: 'Magyarul' },
    },
  };

  const $ = (id) => document.getElementById(id);
  const game = $('game'), log = $('log'), state = $('game-state');
  const wordForm = $('word-form'), wordField = $('word');
  const settingsForm = $('settings');

  // ---- Settings: kept by the browser, used at the next start.

  const storageKey = 'vaksotet.settings';
  const defaults = { lang: 'hu', musicVolume: 0, speechVolume: 0, effectsVolume: 0, hrtf: 'auto', latency: 'low' };

  function volumeOf(value, fallback) {
    const number = Number(value);
    if (value === '' || value === null || !Number.isFinite(number)) return fallback;
    return Math.min(6, Math.max(-40, number));
  }

  function cleanSettings(raw) {
    const s = Object.assign({}, defaults);
    if (raw && typeof raw === 'object') {
      if (raw.lang === 'hu' || raw.lang === 'en') s.lang = raw.lang;
      if (['auto', 'on', 'off'].includes(raw.hrtf)) s.hrtf = raw.hrtf;
      if (['low', 'normal'].includes(raw.latency)) s.latency = raw.latency;
      for (const name of ['musicVolume', 'speechVolume', 'effectsVolume'])
        s[name] = volumeOf(raw[name], defaults[name]);
    }
    return s;
  }

  function loadSettings() {
    try {
      return cleanSettings(JSON.parse(localStorage.getItem(storageKey) || 'null'));
    } catch (e) {
      return cleanSettings(null);  // no storage (a private window's refusal) or a damaged entry
    }
  }

  function saveSettings(settings) {
    try {
      localStorage.setItem(storageKey, JSON.stringify(settings));
    } catch (e) {
      // Not kept: the settings still hold for this page.
    }
  }

  let settings = loadSettings();
  // ?lang= wins over the stored language, as the command line wins over the config file.
  const asked = new URLSearchParams(location.search).get('lang');
  if (asked === 'hu' || asked === 'en') settings.lang = asked;
  let t = texts[settings.lang];

  function showSettings() {
    settingsForm.elements.lang.value = settings.lang;
    settingsForm.elements.musicVolume.value = settings.musicVolume;
    settingsForm.elements.speechVolume.value = settings.speechVolume;
    settingsForm.elements.effectsVolume.value = settings.effectsVolume;
    settingsForm.elements.hrtf.value = settings.hrtf;
    settingsForm.elements.latency.value = settings.latency;
  }

  settingsForm.addEventListener('change', () => {
    const f = settingsForm.elements;
    settings = cleanSettings({
      lang: f.lang.value, hrtf: f.hrtf.value, latency: f.latency.value,
      musicVolume: f.musicVolume.value, speechVolume: f.speechVolume.value, effectsVolume: f.effectsVolume.value,
    });
    saveSettings(settings);
    if (t !== texts[settings.lang]) {
      const url = new URL(location.href);
      url.searchParams.set('lang', settings.lang);
      history.replaceState(null, '', url);
      applyLanguage();
    }
  });
  settingsForm.addEventListener('submit', (event) => event.preventDefault());

  function argumentsOf(s) {
    return [`--lang=${s.lang}`, `--music-volume=${s.musicVolume}`, `--speech-volume=${s.speechVolume}`,
            `--effects-volume=${s.effectsVolume}`, `--hrtf=${s.hrtf}`, `--latency=${s.latency}`];
  }

  // ---- The page's words in the game's language.

  let stateText = 'press';
  function applyLanguage() {
    t = texts[settings.lang];
    document.documentElement.lang = settings.lang;
    const other = t.otherLanguage, link = $('language-link');
    link.textContent = other.name;
    link.lang = other.code;
    link.hreflang = other.code;
    link.href = `?lang=${other.code}`;
    const labels = { 'word-label': t.word, 'log-heading': t.log, 'trace-link': t.trace,
                     'settings-legend': t.settings, 'lang-label': t.lang, 'music-volume-label': t.music,
                     'speech-volume-label': t.speech, 'effects-volume-label': t.effects, 'hrtf-label': t.hrtf,
                     'hrtf-auto': t.hrtfAuto, 'hrtf-on': t.hrtfOn, 'hrtf-off': t.hrtfOff,
                     'latency-label': t.latency, 'latency-low': t.latencyLow, 'latency-normal': t.latencyNormal };
    for (const [id, text] of Object.entries(labels)) $(id).textContent = text;
    setState(stateText);
  }

  function setState(name, text) {
    stateText = name;
    state.textContent = text || (typeof t[name] === 'string' ? t[name] : '');
  }

  // ---- The live region: every line a new element, so a repeated line is read again.

  const kMaxLines = 2000;
  function say(text, kind) {
    const line = document.createElement('p');
    line.textContent = text;
    if (kind) line.className = kind;
    log.appendChild(line);
    while (log.childElementCount > kMaxLines) log.firstElementChild.remove();
    log.scrollTop = log.scrollHeight;
  }

  // ---- The trace, for a report.

  let traceUrl = null;
  $('trace-link').addEventListener('click', (event) => {
    const lines = window.vaksotet.trace;
    const text = lines.length ? lines.join('\n') + '\n' : '';
    if (traceUrl) URL.revokeObjectURL(traceUrl);
    traceUrl = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    event.currentTarget.href = traceUrl;
  });

  // ---- What the browser must have.

  function missing() {
    if (location.protocol === 'file:') return t.fileUrl;
    const audio = window.AudioContext || window.webkitAudioContext;
    if (typeof WebAssembly !== 'object' || typeof audio !== 'function') return t.noWasm;
    return null;
  }

  // ---- Loading: the program's script, its compiled code and its recordings, once.

  let loaded = false, startWanted = false, loadError = false;
  let compiledWasm = null;          // a WebAssembly.Module each start instantiates
  const packages = {};              // name -> ArrayBuffer of a file package fetched by the page

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(src));
      document.head.appendChild(script);
    });
  }

  let lastTenth = -1;
  function progress(loadedBytes, totalBytes) {
    if (!totalBytes) return;
    const tenth = Math.min(10, Math.floor((10 * loadedBytes) / totalBytes));
    if (tenth <= lastTenth) return;
    lastTenth = tenth;
    say(t.loading(tenth * 10), 'progress');
  }

  // The recordings' package, read with progress; null when the build has none.
  async function fetchPackage(name) {
    const response = await fetch(name);
    if (!response.ok) return null;
    const total = Number(response.headers.get('Content-Length')) || 0;
    if (!response.body || !total) return response.arrayBuffer();
    const reader = response.body.getReader(), chunks = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      received += value.length;
      progress(received, total);
    }
    const whole = new Uint8Array(received);
    let at = 0;
    for (const chunk of chunks) { whole.set(chunk, at); at += chunk.length; }
    return whole.buffer;
  }

  async function compileWasm(name) {
    try {
      const response = await fetch(name);
      if (!response.ok) return null;
      return await WebAssembly.compile(await response.arrayBuffer());
    } catch (e) {
      return null;  // the program fetches it itself
    }
  }

  async function load() {
    say(t.loadingStarted, 'progress');
    try {
      const [wasm, data] = await Promise.all([compileWasm('vaksotet.wasm'),
                                              fetchPackage('vaksotet.data').catch(() => null),
                                              loadScript('vaksotet.js')]);
      compiledWasm = wasm;
      if (data) packages['vaksotet.data'] = data;
      if (typeof window.createVaksotet !== 'function') throw new Error('createVaksotet');
    } catch (e) {
      loadError = true;
      setState('loadFailed');
      say(t.loadFailed, 'error');
      return;
    }
    loaded = true;
    if (lastTenth >= 0 && lastTenth < 10) say(t.loading(100), 'progress');
    if (startWanted) start();
    else announce('press');
  }

  function announce(name) {
    setState(name);
    say(t[name]);
  }

  // ---- One run of the program: a fresh instance for every start.

  let instance = null;     // the running program's module, null when none runs
  let starting = false;
  let skipRepeats = false; // the starting key's own repeats are not the game's

  function start() {
    if (starting || instance) return;
    starting = true;
    window.vaksotet.trace = [];
    window.vaksotet.status = null;
    setState('running');
    let module;
    const ended = (status) => {
      if (instance !== module && !starting) return;  // an old run's late word
      instance = null;
      starting = false;
      hideWordField();
      window.vaksotet.status = status;
      if (status === 'abort') { setState('aborted', t.aborted(module.abortReason || '')); say(state.textContent, 'error'); }
      else announce('ended');
    };
    module = {
      arguments: argumentsOf(settings),
      noInitialRun: true,
      print: (text) => say(text),
      printErr: (text) => say(text, 'error'),
      setStatus: (text) => {
        const m = /\((\d+)\/(\d+)\)/.exec(text || '');
        if (m) progress(Number(m[1]), Number(m[2]));
      },
      getPreloadedPackage: (name) => (packages[name] ? packages[name].slice(0) : null),
      onExit: (status) => ended(status),
      onAbort: (what) => { module.abortReason = String(what); ended('abort'); },
      host: {
        line: (text) => say(text),
        trace: (line) => window.vaksotet.trace.push(line),
        askWord: (prompt) => showWordField(prompt),
      },
    };
    if (compiledWasm) {
      module.instantiateWasm = (imports, receive) => {
        WebAssembly.instantiate(compiledWasm, imports).then((made) => receive(made, compiledWasm),
                                                            (e) => module.onAbort(e));
        return {};
      };
    }
    Promise.resolve().then(() => window.createVaksotet(module)).then((made) => {
      if (window.vaksotet.status !== null) return;  // it ended while it was made
      instance = made;
      module = made;
      starting = false;
      try {
        made.callMain(module.arguments);
      } catch (e) {
        if (!(e && e.name === 'ExitStatus') && window.vaksotet.status === null) module.onAbort(e);
      }
    }, (e) => {
      // A program that aborts while it is made has said so through onAbort already.
      if (window.vaksotet.status === null) module.onAbort(e);
    });
  }

  // ---- The code word: a labelled field with the focus; Enter (or Esc) gives it.

  function showWordField(prompt) {
    $('word-label').textContent = prompt || t.word;
    wordField.value = '';
    wordForm.hidden = false;
    wordField.focus();
  }

  function hideWordField() {
    if (wordForm.hidden) return;
    const hadFocus = document.activeElement === wordField;
    wordForm.hidden = true;
    $('word-label').textContent = t.word;
    if (hadFocus) game.focus();
  }

  function giveWord() {
    const word = wordField.value;
    const running = instance;
    hideWordField();
    game.focus();
    if (running && typeof running.vaksotetWord === 'function') running.vaksotetWord(word);
  }

  wordForm.addEventListener('submit', (event) => { event.preventDefault(); giveWord(); });
  wordField.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') { event.preventDefault(); giveWord(); }
  });

  // ---- Keys: the Windows console's codes for the game's keys.

  const twoCodes = {
    ArrowUp: [224, 72], ArrowDown: [224, 80], ArrowLeft: [224, 75], ArrowRight: [224, 77],
    Home: [224, 71], End: [224, 79], PageUp: [224, 73], PageDown: [224, 81], Insert: [224, 82], Delete: [224, 83],
    F1: [0, 59], F2: [0, 60], F3: [0, 61], F4: [0, 62], F5: null, F6: [0, 64], F7: [0, 65], F8: [0, 66],
    F9: [0, 67], F10: [0, 68],
    Enter: [13], Escape: [27], Backspace: [8],
  };
  const encoder = new TextEncoder();

  // The bytes a key gives the game, or null when the browser keeps it.
  function bytesOf(event) {
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    if ((event.ctrlKey || event.altKey || event.metaKey) && !altGraph) return null;
    if (event.isComposing) return null;
    const digit = /^Numpad([0-9])$/.exec(event.code || '');
    if (digit) return [48 + Number(digit[1])];  // the keypad's digits, whatever Num Lock says
    if (Object.prototype.hasOwnProperty.call(twoCodes, event.key)) return twoCodes[event.key];
    if ([...event.key].length === 1) return Array.from(encoder.encode(event.key));
    return null;  // Tab, F11, F12, Shift alone, dead keys...
  }

  game.addEventListener('keydown', (event) => {
    const bytes = bytesOf(event);
    if (event.key === 'F1') event.preventDefault();  // not the browser's help
    if (!bytes) return;
    event.preventDefault();
    if (!instance) {
      if (event.repeat || starting) return;
      skipRepeats = true;
      if (loaded) start();
      else if (!loadError && !startWanted) { startWanted = true; announce('startsWhenLoaded'); }
      return;
    }
    if (event.repeat && skipRepeats) return;
    skipRepeats = false;
    instance.vaksotetKeys(bytes);
  });
  game.addEventListener('click', () => { if (!instance && loaded) start(); });

  // The program's exit unwinds by throwing emscripten's ExitStatus: an end, not an error.
  window.addEventListener('error', (event) => {
    if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
  });
  window.addEventListener('unhandledrejection', (event) => {
    if (event.reason && event.reason.name === 'ExitStatus') event.preventDefault();
  });

  // ---- At load.

  showSettings();
  applyLanguage();
  game.focus();
  const lacking = missing();
  if (lacking) {
    state.textContent = lacking;
    say(lacking, 'error');
  } else {
    load();
  }
})();
