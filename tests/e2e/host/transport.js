// Served only by the browser test host, before the bridge shim: it gives the page the
// WebKit message handler the shim expects, carried over HTTP, and delivers the host's
// events from a server-sent event stream. The window label comes from "?window=".
(function () {
  var label = new URLSearchParams(location.search).get("window") || "main";
  var query = "?window=" + encodeURIComponent(label);
  window.webkit = {
    messageHandlers: {
      tovk: {
        postMessage: function (message) {
          return fetch("/__invoke" + query, { method: "POST", body: message }).then(function (r) {
            return r.text();
          });
        },
      },
    },
  };
  var events = new EventSource("/__events" + query);
  events.onopen = function () {
    window.__tovkTestEventsOpen = true;
  };
  events.onmessage = function (message) {
    var event = JSON.parse(message.data);
    if (window.__TOVK__) window.__TOVK__.dispatch(event.event, event.payload);
  };
})();
