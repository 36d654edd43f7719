// Where the program keeps its data: everything lives beside the executable.
#pragma once

#include <string>

namespace qom {

struct DataPaths {
  std::string runDirectory;   // the executable's folder, no trailing backslash
  std::string dataFolder;     // \QOMdata
  std::string soundLibrary;   // \QOMdata\sound
  std::string taskFile;       // \QOMdata\qomin2.ebb
  std::string checkBoxFile;   // \QOMdata\qomin.ini
  std::string flagFile;       // \QOMdata\qomin3.ini
  std::string taskDaysFile;   // \QOMdata\qomin4.ini
  std::string calendarFile;   // \QOMdata\qomcal.ini
  std::string saveRecordFile; // \QOMdata\qomsave.ini, while the table's files are being replaced
  std::string logFolder;      // \QOMdata\log, a file per day
  std::string zoneFile;       // \QOMdata\qomzone.ini, the zones of IP speakers

  static DataPaths For(const std::string& runDirectory) {
    DataPaths paths;
    paths.runDirectory = runDirectory;
    paths.dataFolder = runDirectory + "\\QOMdata";
    paths.soundLibrary = paths.dataFolder + "\\sound";
    paths.taskFile = paths.dataFolder + "\\qomin2.ebb";
    paths.checkBoxFile = paths.dataFolder + "\\qomin.ini";
    paths.flagFile = paths.dataFolder + "\\qomin3.ini";
    paths.taskDaysFile = paths.dataFolder + "\\qomin4.ini";
    paths.calendarFile = paths.dataFolder + "\\qomcal.ini";
    paths.saveRecordFile = paths.dataFolder + "\\qomsave.ini";
    paths.logFolder = paths.dataFolder + "\\log";
    paths.zoneFile = paths.dataFolder + "\\qomzone.ini";
    return paths;
  }
};

}  // namespace qom
