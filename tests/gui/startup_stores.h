// The stores whose start-up the GUI test and the start-up reads bench both run: the test
// checks how their files are read, the bench counts the reads.
//   StartupStore, kStartupStores
#pragma once
#include <initializer_list>
#include <string>
#include <utility>

struct StartupStore {
  const char* name;
  const char* settings;
  std::initializer_list<std::pair<std::string, std::string>> pairs;
};

const StartupStore kStartupStores[] = {
    {"three notes",
     "[Memora]\r\nPosX=40\r\nPosY=30\r\nTitle0=Main\r\n"
     "[Memora Green]\r\nTitle1=Green\r\n[Memora Red]\r\nlfWeight=700\r\n",
     {{"Memora_Text0", "main"},
      {"Memora Green_Text0", "green"},
      {"Memora Red_Text0", "red"},
      {"Memora Blue_Text4", "blue"}}},
    // The scan marks the tag done, which rewrites the side file; the notes are then made from
    // both files read again, and show the mark.
    {"a tag that fires",
     "[Memora]\r\nShowStartup=0\r\n",
     {{"Memora_Text0", "main"}, {"Memora Blue_Text4", "@01/01/100 due"}}},
};
