/*
 * Lists the four data file forms and wraps a written body into a complete data file in any one of
 * them.
 */
#include "support/game_data_form.h"

const std::vector<DataFileForm>& AllDataFileForms() {
  // Built once, on the first call. The order is UTF-8 plain, UTF-8 scrambled, then the same two
  // without UTF-8.
  static const std::vector<DataFileForm> forms = [] {
    std::vector<DataFileForm> list;
    for (bool utf8 : {true, false}) {
      for (bool scrambled : {false, true}) {
        DataFileForm form;
        form.utf8 = utf8;
        form.scrambled = scrambled;
        list.push_back(form);
      }
    }
    return list;
  }();
  return forms;
}

std::vector<uint8_t> WrapDataFile(DataFileKind kind, const DataFileWriter& body, const DataFileForm& form) {
  DataFileOptions options;
  options.kind = kind == DataFileKind::GameDat ? DataFileHeaderKind::GameDat
                 : kind == DataFileKind::Map   ? DataFileHeaderKind::Map
                                               : DataFileHeaderKind::Standard;
  // Only common-event files get the letter 'C'; every other kind gets 'M'.
  options.kindLetter = kind == DataFileKind::CommonEvents ? 'C' : 'M';
  options.utf8 = form.utf8;
  options.scrambled = form.scrambled;
  // Seeds are zeroed when the form is not scrambled, so a form's seeds matter only for scrambled
  // files.
  for (int i = 0; i < 3; ++i) options.seeds[i] = form.scrambled ? form.seeds[i] : 0;
  return BuildDataFile(options, body.bytes());
}
