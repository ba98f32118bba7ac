// The team page's plots: reads /team/stats.json and draws it with uPlot (bundled before this).
(function () {
  'use strict';
  var root = document.getElementById('plots');
  if (!root) return;
  var note = document.getElementById('plots-note');
  function say(text) {
    if (note) note.textContent = text;
  }
  if (typeof uPlot === 'undefined') {
    say('The charting library was not built into this server (npm was not reachable at build time).');
    return;
  }
  if (typeof uPlotCss === 'string') {
    var style = document.createElement('style');
    style.textContent = uPlotCss;
    document.head.appendChild(style);
  }
  var colours = ['#2a6fdb', '#e0703a', '#3aa655', '#b03ab0', '#8a6d3b', '#555'];
  function plot(id, title, x, series, opts) {
    var box = document.createElement('div');
    box.className = 'plot';
    box.id = id;
    box.setAttribute('data-points', String(x.length));
    root.appendChild(box);
    var data = [x];
    var defs = [{}];
    series.forEach(function (s, i) {
      data.push(s.values);
      var def = { label: s.label, stroke: colours[i % colours.length], width: 2, spanGaps: false };
      if (s.bars) {
        def.fill = colours[i % colours.length] + '55';
        def.paths = uPlot.paths.bars({ size: [0.6, 40] });
      }
      defs.push(def);
    });
    var width = Math.max(320, Math.min(root.clientWidth || 800, 1000));
    new uPlot({
      title: title,
      width: width,
      height: 240,
      // Counts start at nought, so a bar of the smallest count is drawn too.
      // Levels are whole numbers; half a level (half a day) beside the ends shows their bars whole.
      scales: {
        x: opts && opts.levels
          ? { time: false, range: function (u, min, max) { return [min - 0.5, max + 0.5]; } }
          : opts && opts.time
            ? { time: true, range: function (u, min, max) { return [min - 43200, max + 43200]; } }
            : {},
        y: opts && opts.counts ? { range: function (u, min, max) { return [0, Math.max(1, max)]; } }
                               : {},
      },
      axes: [
        opts && opts.levels ? { label: opts.xLabel, incrs: [1, 2, 5, 10, 20, 50, 100, 200, 500] }
                            : { label: opts && opts.xLabel },
        { label: opts && opts.yLabel },
      ],
      series: defs,
    }, data, box);
  }
  fetch(root.getAttribute('data-stats'), { credentials: 'same-origin' })
    .then(function (r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.json();
    })
    .then(function (s) {
      say('');
      var days = s.days.map(function (d) { return Date.parse(d + 'T00:00:00Z') / 1000; });
      plot('plot-players', 'Players per day', days, [{ label: 'players', values: s.players, bars: true }],
           { time: true, yLabel: 'players', counts: true });
      var levels = s.funnel.levels;
      plot('plot-funnel', 'Level funnel', levels, [
        { label: 'reached', values: s.funnel.reached },
        { label: 'stopped there', values: s.funnel.stopped, bars: true },
      ], { xLabel: 'level', yLabel: 'players', counts: true, levels: true });
      plot('plot-moves', 'Median moves per level against par', s.moves.levels, [
        { label: 'median moves', values: s.moves.median },
        { label: 'par', values: s.moves.par },
      ], { xLabel: 'level', yLabel: 'moves', levels: true });
      var actions = Object.keys(s.ads).sort();
      plot('plot-ads', 'Ad events per day', days, actions.length ? actions.map(function (a) {
        return { label: a, values: s.ads[a] };
      }) : [{ label: 'no ad events', values: days.map(function () { return 0; }) }],
           { time: true, yLabel: 'events', counts: true });
      root.setAttribute('data-ready', 'true');
    })
    .catch(function (e) {
      say('The figures could not be read: ' + e.message);
    });
})();
