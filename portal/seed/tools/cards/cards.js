// The card book: every card of the game with its cost, rarity and text, filtered as the user
// types. The signed-in player is greeted by name; a start page "card-N" picks card N.
var cards = (function () {
  'use strict';

  var all = [
    { id: 1, name: '雷霆巨龙', cost: 8, rarity: '传说', text: '战吼：对所有敌方随从造成3点伤害。' },
    { id: 2, name: '星港守卫', cost: 2, rarity: '普通', text: '嘲讽。' },
    { id: 3, name: '远征斥候', cost: 1, rarity: '普通', text: '冲锋。' },
    { id: 4, name: '虚空法师', cost: 4, rarity: '稀有', text: '你的法术伤害+1。' },
    { id: 5, name: '机械工匠', cost: 3, rarity: '普通', text: '亡语：将一张零件牌置入你的手牌。' },
    { id: 6, name: '暗影刺客', cost: 5, rarity: '史诗', text: '潜行。每当该随从造成伤害时，抽一张牌。' },
    { id: 7, name: '治疗之泉', cost: 2, rarity: '普通', text: '恢复5点生命值。' },
    { id: 8, name: '烈焰风暴', cost: 7, rarity: '稀有', text: '对所有敌方随从造成4点伤害。' },
    { id: 9, name: '星辰先知', cost: 6, rarity: '传说', text: '战吼：揭示双方牌库顶的一张牌，费用较高者抽取它。' },
    { id: 10, name: '铁甲战士', cost: 4, rarity: '普通', text: '圣盾。' }
  ];

  function render(list, picked) {
    var ul = document.getElementById('list');
    ul.innerHTML = '';
    for (var i = 0; i < list.length; i++) {
      var c = list[i];
      var li = document.createElement('li');
      if (c.id === picked) li.className = 'picked';
      li.innerHTML = '<span class="cost"></span><span class="name"></span><span class="rarity"></span>' +
                     '<div class="text"></div>';
      li.children[0].textContent = c.cost;
      li.children[1].textContent = c.name;
      li.children[2].textContent = c.rarity;
      li.children[3].textContent = c.text;
      ul.appendChild(li);
    }
    document.getElementById('empty').hidden = list.length > 0;
  }

  function filter(word) {
    word = (word || '').trim();
    render(all.filter(function (c) {
      return !word || c.name.indexOf(word) >= 0 || c.text.indexOf(word) >= 0;
    }));
  }

  k5client.onNavigate(function (page) {
    var m = /^card-(\d+)$/.exec(page || '');
    if (m) render(all, parseInt(m[1], 10));
  });

  document.addEventListener('DOMContentLoaded', function () {
    if (typeof k5ToolVersion !== 'undefined') document.getElementById('version').textContent = k5ToolVersion;
    render(all);
    k5bridge.require('k5bridge/exec').exec('getAuthInfo', null, function (code, message) {
      var who = code === 0 && message ? JSON.parse(message) : {};
      if (who.nickname) document.getElementById('greeting').textContent = who.nickname + '，欢迎来到星海远征卡牌图鉴';
    });
  });

  return { filter: filter };
})();
