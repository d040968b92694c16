// A stand-in for the browser program, for the page's own tests of what the
// real game cannot show: the exact arguments the settings give, the recordings'
// package handed over once, and a run that aborts. It keeps the program's side
// of the page's contract: createVaksotet(Module), callMain, vaksotetKeys,
// vaksotetWord, host.line/trace/askWord, onExit/onAbort.
'use strict';
window.createVaksotet = function (Module) {
  const started = performance.now();
  const ms = () => Math.round(performance.now() - started);
  const trace = (text) => Module.host.trace(`${ms()} ${text}`);
  const line = (text) => { trace(`out ${text}\\n`); Module.host.line(text); };
  let ended = false;
  const end = (status) => { if (!ended) { ended = true; trace('end'); Module.onExit(status); } };
  Module.callMain = (args) => {
    trace('vaksotet-trace 1');
    trace(`args ${args.join(' ')}`);
    const data = Module.getPreloadedPackage ? Module.getPreloadedPackage('vaksotet.data', 0) : null;
    trace(`package ${data ? data.byteLength : 'none'}`);
    line('ready');
  };
  // Keys: each code traced; 'w' asks for a word, 'q' ends, 'x' aborts, '3' prints 3.
  Module.vaksotetKeys = (bytes) => {
    for (const code of bytes) {
      if (ended) return;
      trace(`key ${code}`);
      if (code === 119) Module.host.askWord('Enter code');
      else if (code === 113) end(0);
      else if (code === 120) { ended = true; Module.onAbort('stand-in abort'); }
      else if (code === 51) line('3');
    }
  };
  Module.vaksotetWord = (word) => { trace(`word ${word}`); line(`word ${word}`); };
  return Promise.resolve(Module);
};
