#pragma once

class TfrmMain;

// Each subsystem wires its own menu commands into the main window with setHandler(); the main
// window calls these once when it is built.
void wireReaderCommands(TfrmMain &main);        // app/ReaderCommands.cpp
void wireCirculationCommands(TfrmMain &main);   // app/CirculationCommands.cpp
void wireCatalogueCommands(TfrmMain &main);     // app/CatalogueCommands.cpp
void wireImportCommands(TfrmMain &main);        // app/ImportCommands.cpp
void wireStatisticsCommands(TfrmMain &main);    // app/StatisticsCommands.cpp
