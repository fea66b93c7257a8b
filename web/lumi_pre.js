// Runs before the game's main in the page (linked with --pre-js).
//  - /save is the game's writable folder, kept in IndexedDB: loaded before main, written back a
//    moment after the settings file changes and when the page is hidden.
//  - Browsers start sound only after a gesture; the audio context is resumed on every pointer-up
//    and touch-end (Chrome counts those as gestures, not touch-start).

// Steps of the start-up on the page's timeline (User Timing), as the browser bench reads them.
function lumiMark(step) { if (self.performance && performance.mark) performance.mark('lumi: ' + step); }
lumiMark('script runs');

// SDL's sound asks the page for this helper when it opens its audio context; the gesture
// listeners below do the resuming.
var autoResumeAudioContext = function (context) { Module.lumiAudioContext = context; };
// ...and this one to call the game's audio callback from the page's sound thread.
var dynCall = function (signature, pointer, args) { return getWasmTableEntry(pointer).apply(null, args || []); };

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  lumiMark('pre-run');
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('lumi-save');
  FS.syncfs(true, function (err) {
    if (err) console.warn('lumi: saved data could not be read', err);
    // What an earlier visit left, as the game finds it (the page's test reads it after a reload).
    try { Module.lumiSavedAtStart = FS.readFile('/save/settings.json', { encoding: 'utf8' }); }
    catch (e) { Module.lumiSavedAtStart = null; }
    lumiMark('saved data read');
    removeRunDependency('lumi-save');
  });

  var lastSeen = null;
  var syncing = false;
  function stamp() {
    try { return FS.stat('/save/settings.json').mtime.getTime(); } catch (e) { return null; }
  }
  Module.lumiSaveNow = function (done) {
    if (syncing) { if (done) setTimeout(function () { Module.lumiSaveNow(done); }, 50); return; }
    syncing = true;
    lastSeen = stamp();
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('lumi: saved data could not be written', err);
      if (done) done(err);
    });
  };
  // Debounced: one write-back at most every half second, only when the file changed.
  setInterval(function () { if (stamp() !== lastSeen) Module.lumiSaveNow(); }, 500);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') Module.lumiSaveNow();
  });

  function resumeAudio() {
    var context = Module.lumiAudioContext || (Module.SDL2 && Module.SDL2.audioContext);
    if (context && context.state !== 'running') context.resume();
  }
  ['pointerup', 'touchend', 'mouseup', 'keyup'].forEach(function (name) {
    document.addEventListener(name, resumeAudio, true);
  });
});
