// The page side of the application's bridge, shared by every tool of the portal. A page calls
//   k5bridge.require('k5bridge/exec').exec('getJovaInfo', {}, function (code, message) { ... });
// The command waits in a queue; the page signals the application by loading a "k5bridge:" URL in
// its own (main) frame; the application then takes the whole queue with nativeFetchMessages()
// and answers each command through nativeCallback(). A start page handed over by the
// application arrives through k5client.navigate(page, params).
(function (global) {
  'use strict';

  var queue = [];
  var callbacks = {};
  var nextId = 1;
  var answering = 0;

  // One signal a turn: a page that changes its location twice in one turn may lose the first.
  var signals = [];
  var pumping = false;
  function pump() {
    var what = signals.shift();
    if (what === undefined) {
      pumping = false;
      return;
    }
    global.location.href = 'k5bridge://' + what;
    global.setTimeout(pump, 0);
  }
  function signal(what) {
    // One fetch takes every queued command, so one waiting "exec" signal is enough.
    if (what === 'exec' && signals.indexOf('exec') >= 0) return;
    signals.push(what);
    if (!pumping) {
      pumping = true;
      global.setTimeout(pump, 0);
    }
  }

  var exec = {
    // Queues a command; `done(code, message)` hears its answer (commands that never answer
    // - openURL, toView, closeWebView - need none).
    exec: function (command, args, done) {
      var id = null;
      if (typeof done === 'function') {
        id = 'cb' + (nextId++);
        callbacks[id] = done;
      }
      queue.push([id, command, args || null]);
      // Commands queued while an answer runs leave with that answer's return value.
      if (!answering) signal('exec');
    },
    // The queued commands as one batch of JSON text; "" when none wait.
    nativeFetchMessages: function () {
      if (!queue.length) return '';
      var batch = JSON.stringify(queue);
      queue = [];
      return batch;
    },
    // One answer; returns the commands its callback queued, as a further batch.
    nativeCallback: function (id, code, message, keep) {
      var done = callbacks[id];
      if (keep !== 'YES') delete callbacks[id];
      if (done) {
        answering++;
        try {
          done(parseInt(code, 10), message);
        } finally {
          answering--;
        }
      }
      return exec.nativeFetchMessages();
    }
  };

  var modules = { 'k5bridge/exec': exec };
  global.k5bridge = {
    require: function (name) {
      return modules[name];
    }
  };

  // The start page and its parameters the application hands over once the document is built.
  var startHandlers = [];
  global.k5client = {
    onNavigate: function (handler) {
      startHandlers.push(handler);
    },
    navigate: function (page, params) {
      for (var i = 0; i < startHandlers.length; i++) startHandlers[i](page, params);
    }
  };

  global.document.addEventListener('DOMContentLoaded', function () {
    signal('onDOMLoaded');
  });
})(this);
