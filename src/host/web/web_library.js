// The page's side of the web backend (web_backend.cpp), linked as a --js-library. The page
// itself (page.html) gives Module.quillmarkPage: present(rgba), tone(hz), beep(hz, ms),
// asleep(), screenText(text).
//
// quillmark_wait is asynchronous: emscripten's Asyncify puts the program's stack aside
// while it sleeps and takes it up again when wakeUp is called. It must be named in
// ASYNCIFY_IMPORTS, and it runs twice (once to fall asleep, once on waking, when
// handleSleep only hands back the result), so everything it does is inside the callback.
// The wake-up goes through callUserCallback, which lets the program's exit end it quietly.
mergeInto(LibraryManager.library, {
  quillmark_present: function(pixels) {
    Module.quillmarkPage.present(HEAPU8.subarray(pixels, pixels + 640 * 480 * 4));
  },
  quillmark_wait__deps: ['$callUserCallback'],
  quillmark_wait: function(timeoutMs) {
    return Asyncify.handleSleep(function(wakeUp) {
      var timer = 0;
      function wake() {
        Module.quillmarkWake = null;
        if (timer) clearTimeout(timer);
        callUserCallback(wakeUp);
      }
      Module.quillmarkWake = wake;
      if (timeoutMs >= 0) timer = setTimeout(wake, timeoutMs);
      Module.quillmarkPage.asleep();
    });
  },
  quillmark_tone: function(toneHz) {
    Module.quillmarkPage.tone(toneHz);
  },
  quillmark_beep: function(toneHz, beepMs) {
    Module.quillmarkPage.beep(toneHz, beepMs);
  },
  quillmark_screen_text: function(text) {
    Module.quillmarkPage.screenText(UTF8ToString(text));
  },
});
