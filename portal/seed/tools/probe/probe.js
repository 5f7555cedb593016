// The probe: asks the application everything a tool page can ask and writes each answer into
// the page, so one look (or one test) shows what the bridge delivered.
var probe = (function () {
  'use strict';

  var bridge = k5bridge.require('k5bridge/exec');

  function row(name) {
    return document.getElementById('answer-' + name);
  }
  function show(name, text, ok) {
    var li = row(name);
    li.className = ok ? 'ok' : 'fail';
    li.lastElementChild.textContent = text;
  }
  // Answers carry JSON text; what arrives is shown as it came.
  function answer(name) {
    return function (code, message) {
      var ok = code === 0;
      if (ok && message) {
        try {
          JSON.parse(message);
        } catch (e) {
          ok = false;
        }
      }
      show(name, code + ' ' + message, ok);
    };
  }
  function sent(name, what) {
    show(name, '已发送 ' + what, true);
  }

  var samples = {
    infoDetail: { id: '5001', name: '新版本平衡性调整一览' },
    userDetail: { id: '10002', name: '小梅同学' },
    atDetail: { name: '云中漫步' },
    srcDetail: { id: '301', name: '星港资讯' },
    subjectDetail: { id: '41', name: '星海远征' },
    topicDetail: { name: '周末开黑' },
    videoPlay: { url: '/static/media/clip.mp4' },
    writeDiscuss: { content: '来自工具探针的讨论 #周末开黑#' },
    superView: {}
  };

  k5client.onNavigate(function (page, params) {
    show('start', page + ' ' + JSON.stringify(params), true);
  });

  document.addEventListener('DOMContentLoaded', function () {
    if (typeof k5ToolVersion !== 'undefined') document.getElementById('version').textContent = k5ToolVersion;
    bridge.exec('getJovaInfo', null, answer('getJovaInfo'));
    bridge.exec('getAuthInfo', null, answer('getAuthInfo'));
    bridge.exec('getAppInfo', { list: [{ appid: 'k5probe', name: '探针' }, { appid: '' }] }, answer('getAppInfo'));
  });

  return {
    startLogin: function () {
      bridge.exec('startLogin', null, answer('startLogin'));
      sent('startLogin', '');
    },
    openURL: function () {
      bridge.exec('openURL', { url: location.protocol === 'https:' ? location.origin + '/static/update.html' : 'https://www.example.com/' });
      sent('openURL', '');
    },
    toView: function (to) {
      var args = { to: to };
      var sample = samples[to] || {};
      for (var key in sample) args[key] = sample[key];
      // A package page has no server of its own: its sample video lives on an outside site.
      if (args.url) args.url = (location.protocol === 'https:' ? location.origin : 'https://www.example.com') + args.url;
      bridge.exec('toView', args);
      sent('toView', to);
    },
    closeWebView: function () {
      bridge.exec('closeWebView', null);
      sent('closeWebView', '');
    }
  };
})();
