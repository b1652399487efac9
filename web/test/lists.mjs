// The list files of the list editor's golden screens (tests/pemblo/golden_test.cpp), as bytes
// in latin1 strings: Windows-1251 for the Russian one.
export const russianList = [
  '\xC8\xE2\xE0\xED\xEE\xE2 \xC8\xE2\xE0\xED +79001234567',
  '\xCF\xE5\xF2\xF0\xEE\xE2 +380501112233',
  '\xA8\xEB\xEA\xE0 \x96 \xAB\xF2\xE5\xF1\xF2\xBB',
  '\xD1\xE8\xE4\xEE\xF0\xEE\xE2\xE0 \xC0\xED\xED\xE0',
  '+80441234567 \xF0\xE0\xE1\xEE\xF2\xE0',
  '',
  '\xDF\xEA\xEE\xE2\xEB\xE5\xE2 +79995550000',
  '\xFD\xF2\xEE \xEE\xF7\xE5\xED\xFC \xE4\xEB\xE8\xED\xED\xE0\xFF \xE7\xE0\xEF\xE8\xF1\xFC ' +
    '\xE2 \xF1\xEF\xE8\xF1\xEA\xE5',
  '\xC1\xE0\xED\xEA',
  '+380671234567',
  '\xD2\xE0\xEA\xF1\xE8',
  '\xC4\xEE\xEC',
  '\xD8\xEA\xEE\xEB\xE0',
];

export const englishList = [
  'John Smith +15551234567', 'Office +442071234567', 'Spam caller', 'Bank', '',
  'A record much longer than the screen is wide, cut at 32', 'Taxi +380671234567',
  'Mum', 'Dad', 'School', '+80501234567 info', 'Doctor', 'Plumber',
];

// Records joined by CR LF, as the program writes them.
export const joinRecords = (records) => records.join('\r\n');
