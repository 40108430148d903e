// Korean texts of the measuring panels that are Korean whatever the interface language: the take-off table, the legend, the thickness panel and the count categories bar.
export const takeoffPanelsTexts = {
  'unit.pyeong': '평',
};
