// The page runtime, injected into every page of the app origin before its own scripts run. The shell
// calls this function with the window's environment and reaches it again through __deliver.
(function (env, options) {
  'use strict';
  if (window.quillbank) return;
  var channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quillbank;
  if (!channel) return;
  var listeners = new Map();

  function asError(e) {
    if (e instanceof Error) return e;
    if (e && typeof e.message === 'string') return new Error(e.message);
    return new Error(String(e));
  }

  function post(message) {
    // JSON text both ways: the shell parses it, and replies come back as JSON text.
    return channel.postMessage(JSON.stringify(message));
  }

  function call(service, method) {
    var args = Array.prototype.slice.call(arguments, 2);
    var sent;
    try {
      sent = post({ t: 'call', s: String(service), m: String(method), a: args });
    } catch (e) {
      return Promise.reject(asError(e));
    }
    return Promise.resolve(sent).then(
      function (reply) {
        return typeof reply === 'string' && reply !== '' ? JSON.parse(reply) : null;
      },
      function (e) {
        throw asError(e);
      }
    );
  }

  function on(name, cb) {
    name = String(name);
    if (typeof cb !== 'function') return function () {};
    var set = listeners.get(name);
    if (!set) listeners.set(name, (set = new Set()));
    var entry = { cb: cb };
    set.add(entry);
    return function () {
      set.delete(entry);
    };
  }

  function emit(name, data) {
    try {
      var sent = post({ t: 'emit', n: String(name), d: data === undefined ? null : data });
      if (sent && typeof sent.catch === 'function') sent.catch(function () {});
    } catch (e) {
      // an event that cannot be serialised is dropped
    }
  }

  function deliver(name, data) {
    var set = listeners.get(name);
    if (!set) return;
    Array.from(set).forEach(function (entry) {
      try {
        entry.cb(data);
      } catch (e) {
        setTimeout(function () {
          throw e;
        });
      }
    });
  }

  // Start-up measurement: tell the shell the wall-clock time of the page's first contentful paint.
  if (options && options.reportFirstFrame && typeof PerformanceObserver === 'function') {
    var reported = false;
    var report = function (entry) {
      if (reported) return;
      reported = true;
      var at = Date.now() - (performance.now() - entry.startTime);
      post({ t: 'frame', at: at }).catch(function () {});
    };
    try {
      new PerformanceObserver(function (list) {
        list.getEntries().forEach(function (e) {
          if (e.name === 'first-contentful-paint') report(e);
        });
      }).observe({ type: 'paint', buffered: true });
    } catch (e) {
      // no paint timing: nothing to report
    }
  }

  var api = { call: call, on: on, emit: emit, env: Object.freeze(env) };
  Object.defineProperty(api, '__deliver', { value: deliver });
  Object.freeze(api);
  Object.defineProperty(window, 'quillbank', { value: api, enumerable: true });
})
