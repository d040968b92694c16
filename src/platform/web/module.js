// The program's side of the page's calls, run inside each instance
// (emscripten's --pre-js): the keys and the code word the page pushes.
Module["vaksotetKeys"] = function (codes) {
  for (var i = 0; i < codes.length; i++) Module["_vaksotet_push_key"](codes[i]);
  if (Module["vaksotetWake"]) Module["vaksotetWake"]();
};
// The word's UTF-8 bytes, then Enter.
Module["vaksotetWord"] = function (word) {
  var bytes = Array.from(new TextEncoder().encode(String(word)));
  bytes.push(13);
  Module["vaksotetKeys"](bytes);
};
