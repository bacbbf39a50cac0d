// launcher.exe: the benches' agent inside the Wine prefix, where it times what a test
// process outside cannot see to the millisecond. Run as `wine launcher.exe COMMAND ARGS...`;
// window handles are decimal or 0x-hex; results go to stdout; exit code 0 on success, 1
// when the thing asked for failed, 2 on bad use.
//
// Commands:
//   launch MS CLASS TITLE EXE [ARGS...]   starts EXE and prints, as JSON, the ms until the
//                        window of CLASS/TITLE (an empty TITLE matches any) exists, until it
//                        is visible and until the process's queue is first idle
//                        (WaitForInputIdle), with its hwnd and pid
//   launch-all MS EXE CLASS TITLE [CLASS TITLE...]   starts EXE and prints, as JSON, the ms
//                        until the first window named is visible, until every one is, and
//                        until the queue is first idle, with their hwnds and the pid
//   run SCRIPT           carries out the steps of the file SCRIPT, one a line, each sent and
//                        finished before the next; prints "started" before the first and
//                        "done MS" after the last (stdout is flushed at both):
//                          settext HWND ID FILE    WM_SETTEXT of FILE's bytes to control ID
//                          close HWND              WM_CLOSE
//                          command HWND ID         WM_COMMAND ID
//                          click HWND X Y          WM_NCLBUTTONDOWN on the caption at window
//                                                  point X,Y
//   post-wait HWND MSG WPARAM PID MS   posts MSG and prints the ms until process PID ends
//   show HWND CMD        ShowWindow(HWND, CMD)
//   keys HWND COUNT PAUSE   clicks into the editor of HWND (control 100) at its lower right
//                        corner, as the program places its caret, then sends COUNT keys
//                        (WM_CHAR), PAUSE ms apart, each timed until the editor has taken it;
//                        prints the ms of each as a JSON list
//   write-floor LIST SIDE SETTINGS     the least a save of the same data must do: every
//                        "section<TAB>key<TAB>value" line of LIST through one
//                        WritePrivateProfileStringA into SETTINGS, then SIDE's bytes into a
//                        temporary file, flushed and renamed over SETTINGS' .DAT; prints the ms
//   idle-typing HWND SIDE ROUNDS DELAY   types into the note's editor as a user who pauses:
//                        each round a word of keys (WM_CHAR, each sent and timed), then a
//                        wait until the side file SIDE changes (the idle save); every other
//                        round one more key is sent DELAY ms plus an offset after the word,
//                        the offset walking over the first 60 ms, so some land while the save
//                        runs. Prints, as JSON, the ms of each word key, of each late key and,
//                        in the rounds without one, from the last key until SIDE changed
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static const DWORD kPollIntervalMs = 1;
static const UINT kSendTimeoutMs = 30000;
static const int kNameCapacity = 256;
static const double kMillisecondsPerSecond = 1000.0;

static int Usage()
{
    std::fprintf(stderr, "usage: launcher COMMAND ARGS... (see the top of launcher.cpp)\n");
    return 2;
}

static unsigned long ParseNumber(const char* text)
{
    return std::strtoul(text, nullptr, 0);
}

static HWND ParseWindow(const char* text)
{
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(ParseNumber(text)));
}

struct Stopwatch {
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
};

static void StartStopwatch(Stopwatch* watch)
{
    QueryPerformanceFrequency(&watch->frequency);
    QueryPerformanceCounter(&watch->start);
}

static double ElapsedMs(const Stopwatch& watch)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - watch.start.QuadPart) * kMillisecondsPerSecond /
           static_cast<double>(watch.frequency.QuadPart);
}

static bool ReadWholeFile(const char* path, std::string* bytes)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes->append(chunk, got);
    }
    std::fclose(file);
    return true;
}

// ---- launch --------------------------------------------------------------------------

struct WindowSearch {
    const char* className;
    const char* title;
    HWND found;
};

static BOOL CALLBACK MatchTopLevel(HWND window, LPARAM param)
{
    WindowSearch* search = reinterpret_cast<WindowSearch*>(param);
    char text[kNameCapacity] = "";
    GetClassNameA(window, text, kNameCapacity);
    if (std::strcmp(text, search->className) != 0) {
        return TRUE;
    }
    GetWindowTextA(window, text, kNameCapacity);
    if (search->title[0] != 0 && std::strcmp(text, search->title) != 0) {
        return TRUE;
    }
    search->found = window;
    return FALSE;
}

struct IdleWait {
    HANDLE process;
    DWORD limit;
    const Stopwatch* watch;
    double idleMs;
};

// WaitForInputIdle blocks, so it runs beside the polling for the window.
static DWORD WINAPI WaitIdle(LPVOID param)
{
    IdleWait* wait = static_cast<IdleWait*>(param);
    if (WaitForInputIdle(wait->process, wait->limit) == 0) {
        wait->idleMs = ElapsedMs(*wait->watch);
    }
    return 0;
}

static int Launch(int argc, char** argv)
{
    if (argc < 4) {
        return Usage();
    }
    DWORD limit = static_cast<DWORD>(ParseNumber(argv[0]));
    std::string commandLine = std::string("\"") + argv[3] + "\"";
    for (int i = 4; i < argc; ++i) {
        commandLine += std::string(" ") + argv[i];
    }
    std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back(0);
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    Stopwatch watch;
    StartStopwatch(&watch);
    if (!CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "cannot start %s\n", argv[3]);
        return 1;
    }
    CloseHandle(process.hThread);
    IdleWait idle = {process.hProcess, limit, &watch, -1.0};
    HANDLE idleThread = CreateThread(nullptr, 0, WaitIdle, &idle, 0, nullptr);
    double existsMs = -1.0;
    double visibleMs = -1.0;
    WindowSearch search = {argv[1], argv[2], nullptr};
    while (ElapsedMs(watch) < limit) {
        if (search.found == nullptr) {
            EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
            if (search.found != nullptr) {
                existsMs = ElapsedMs(watch);
            }
        }
        if (search.found != nullptr && IsWindowVisible(search.found)) {
            visibleMs = ElapsedMs(watch);
            break;
        }
        Sleep(kPollIntervalMs);
    }
    if (idleThread != nullptr) {
        WaitForSingleObject(idleThread, limit);
        CloseHandle(idleThread);
    }
    std::printf("{\"exists_ms\": %.2f, \"visible_ms\": %.2f, \"idle_ms\": %.2f, \"hwnd\": %lu, \"pid\": %lu}\n",
                existsMs, visibleMs, idle.idleMs,
                static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(search.found)),
                static_cast<unsigned long>(process.dwProcessId));
    CloseHandle(process.hProcess);
    return visibleMs >= 0.0 && idle.idleMs >= 0.0 ? 0 : 1;
}

struct NamedWindow {
    const char* className;
    const char* title;
    HWND window;
};

static BOOL CALLBACK MatchNamed(HWND window, LPARAM param)
{
    NamedWindow* named = reinterpret_cast<NamedWindow*>(param);
    WindowSearch search = {named->className, named->title, nullptr};
    MatchTopLevel(window, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
        named->window = window;
        return FALSE;
    }
    return TRUE;
}

static int LaunchAll(int argc, char** argv)
{
    if (argc < 4 || (argc - 2) % 2 != 0) {
        return Usage();
    }
    DWORD limit = static_cast<DWORD>(ParseNumber(argv[0]));
    std::vector<NamedWindow> named;
    for (int i = 2; i + 1 < argc; i += 2) {
        named.push_back({argv[i], argv[i + 1], nullptr});
    }
    std::string commandLine = std::string("\"") + argv[1] + "\"";
    std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back(0);
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    Stopwatch watch;
    StartStopwatch(&watch);
    if (!CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "cannot start %s\n", argv[1]);
        return 1;
    }
    CloseHandle(process.hThread);
    IdleWait idle = {process.hProcess, limit, &watch, -1.0};
    HANDLE idleThread = CreateThread(nullptr, 0, WaitIdle, &idle, 0, nullptr);
    double firstMs = -1.0;
    double allMs = -1.0;
    while (ElapsedMs(watch) < limit && allMs < 0.0) {
        size_t visible = 0;
        for (NamedWindow& one : named) {
            if (one.window == nullptr) {
                EnumWindows(MatchNamed, reinterpret_cast<LPARAM>(&one));
            }
            if (one.window != nullptr && IsWindowVisible(one.window)) {
                ++visible;
            }
        }
        if (firstMs < 0.0 && named[0].window != nullptr && IsWindowVisible(named[0].window)) {
            firstMs = ElapsedMs(watch);
        }
        if (visible == named.size()) {
            allMs = ElapsedMs(watch);
            break;
        }
        Sleep(kPollIntervalMs);
    }
    if (idleThread != nullptr) {
        WaitForSingleObject(idleThread, limit);
        CloseHandle(idleThread);
    }
    std::printf("{\"first_visible_ms\": %.2f, \"visible_ms\": %.2f, \"idle_ms\": %.2f, \"pid\": %lu, \"hwnds\": [",
                firstMs, allMs, idle.idleMs, static_cast<unsigned long>(process.dwProcessId));
    for (size_t i = 0; i < named.size(); ++i) {
        std::printf("%s%lu", i == 0 ? "" : ", ",
                    static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(named[i].window)));
    }
    std::printf("]}\n");
    CloseHandle(process.hProcess);
    return allMs >= 0.0 && idle.idleMs >= 0.0 ? 0 : 1;
}

// ---- run -----------------------------------------------------------------------------

static bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, kSendTimeoutMs, &result) != 0;
}

static bool RunStep(const std::vector<std::string>& words)
{
    const std::string& verb = words[0];
    HWND window = words.size() >= 2 ? ParseWindow(words[1].c_str()) : nullptr;
    if (verb == "settext" && words.size() == 4) {
        std::string text;
        HWND control = GetDlgItem(window, static_cast<int>(ParseNumber(words[2].c_str())));
        return control != nullptr && ReadWholeFile(words[3].c_str(), &text) &&
               Send(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    if (verb == "close" && words.size() == 2) {
        return Send(window, WM_CLOSE, 0, 0);
    }
    if (verb == "command" && words.size() == 3) {
        return Send(window, WM_COMMAND, static_cast<WPARAM>(ParseNumber(words[2].c_str())), 0);
    }
    if (verb == "click" && words.size() == 4) {
        RECT rect;
        if (!GetWindowRect(window, &rect)) {
            return false;
        }
        int x = rect.left + static_cast<int>(ParseNumber(words[2].c_str()));
        int y = rect.top + static_cast<int>(ParseNumber(words[3].c_str()));
        return Send(window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(x, y));
    }
    return false;
}

static std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        size_t end = line.find_first_of(" \t\r", at);
        if (end == std::string::npos) {
            end = line.size();
        }
        if (end > at) {
            words.push_back(line.substr(at, end - at));
        }
        at = end + 1;
    }
    return words;
}

static int RunScript(int argc, char** argv)
{
    if (argc < 1) {
        return Usage();
    }
    std::string script;
    if (!ReadWholeFile(argv[0], &script)) {
        std::fprintf(stderr, "cannot read %s\n", argv[0]);
        return 1;
    }
    Stopwatch watch;
    StartStopwatch(&watch);
    std::printf("started\n");
    std::fflush(stdout);
    size_t at = 0;
    while (at < script.size()) {
        size_t end = script.find('\n', at);
        if (end == std::string::npos) {
            end = script.size();
        }
        std::vector<std::string> words = Words(script.substr(at, end - at));
        at = end + 1;
        if (words.empty()) {
            continue;
        }
        if (!RunStep(words)) {
            std::fprintf(stderr, "step failed: %s\n", words[0].c_str());
            return 1;
        }
    }
    std::printf("done %.2f\n", ElapsedMs(watch));
    return 0;
}

// ---- the rest ------------------------------------------------------------------------

static int PostAndWait(int argc, char** argv)
{
    if (argc < 5) {
        return Usage();
    }
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(ParseNumber(argv[3])));
    if (process == nullptr) {
        std::fprintf(stderr, "no such process\n");
        return 1;
    }
    Stopwatch watch;
    StartStopwatch(&watch);
    BOOL posted = PostMessageA(ParseWindow(argv[0]), static_cast<UINT>(ParseNumber(argv[1])),
                               static_cast<WPARAM>(ParseNumber(argv[2])), 0);
    DWORD result = posted ? WaitForSingleObject(process, static_cast<DWORD>(ParseNumber(argv[4]))) : WAIT_FAILED;
    double ms = ElapsedMs(watch);
    CloseHandle(process);
    if (result != WAIT_OBJECT_0) {
        std::fprintf(stderr, "the process did not end\n");
        return 1;
    }
    std::printf("%.2f\n", ms);
    return 0;
}

static int Show(int argc, char** argv)
{
    if (argc < 2) {
        return Usage();
    }
    ShowWindow(ParseWindow(argv[0]), static_cast<int>(ParseNumber(argv[1])));
    return 0;
}

static int WriteFloor(int argc, char** argv)
{
    if (argc < 3) {
        return Usage();
    }
    std::string list;
    std::string side;
    if (!ReadWholeFile(argv[0], &list) || !ReadWholeFile(argv[1], &side)) {
        std::fprintf(stderr, "cannot read the inputs\n");
        return 1;
    }
    const char* settings = argv[2];
    std::string stem(settings, std::strlen(settings) >= 3 ? std::strlen(settings) - 3 : 0);
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    std::string sidePath = std::string(windows) + "\\" + stem + "DAT";
    std::string tempPath = std::string(windows) + "\\" + stem + "$$$";
    std::vector<std::vector<std::string>> keys;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find('\n', at);
        if (end == std::string::npos) {
            end = list.size();
        }
        std::string line = list.substr(at, end - at);
        at = end + 1;
        size_t first = line.find('\t');
        size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
        if (second == std::string::npos) {
            continue;
        }
        keys.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1), line.substr(second + 1)});
    }
    Stopwatch watch;
    StartStopwatch(&watch);
    bool written = true;
    for (const std::vector<std::string>& key : keys) {
        written = WritePrivateProfileStringA(key[0].c_str(), key[1].c_str(), key[2].c_str(), settings) && written;
    }
    HANDLE file = CreateFileA(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    DWORD put = 0;
    written = written && file != INVALID_HANDLE_VALUE &&
              WriteFile(file, side.data(), static_cast<DWORD>(side.size()), &put, nullptr) && put == side.size() &&
              FlushFileBuffers(file);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    written = written && MoveFileExA(tempPath.c_str(), sidePath.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    double ms = ElapsedMs(watch);
    if (!written) {
        std::fprintf(stderr, "a write failed\n");
        return 1;
    }
    std::printf("%.2f\n", ms);
    return 0;
}

// ---- idle-typing ---------------------------------------------------------------------

static const char kIdleWord[] = "typed ";
static const int kLateKeyWindowMs = 60;
static const int kLateKeyStepMs = 3;
static const DWORD kSaveWaitLimitMs = 30000;

struct FileStamp {
    FILETIME written;
    DWORD sizeLow;
};

static bool ReadStamp(const char* path, FileStamp* stamp)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
        return false;
    }
    stamp->written = data.ftLastWriteTime;
    stamp->sizeLow = data.nFileSizeLow;
    return true;
}

static bool SameStamp(const FileStamp& a, const FileStamp& b)
{
    return a.sizeLow == b.sizeLow && CompareFileTime(&a.written, &b.written) == 0;
}

// The ms the editor's thread took to take one key: a key that arrives while it saves waits.
static double SendKey(HWND editor, char key)
{
    Stopwatch watch;
    StartStopwatch(&watch);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(editor, WM_CHAR, static_cast<unsigned char>(key), 1, SMTO_NORMAL,
                        kSendTimeoutMs, &ignored);
    return ElapsedMs(watch);
}

static void PrintList(const char* name, const std::vector<double>& values, bool last)
{
    std::printf("\"%s\": [", name);
    for (size_t i = 0; i < values.size(); ++i) {
        std::printf("%s%.3f", i == 0 ? "" : ", ", values[i]);
    }
    std::printf("]%s", last ? "" : ", ");
}

static int IdleTyping(int argc, char** argv)
{
    if (argc < 4) {
        return Usage();
    }
    HWND editor = GetDlgItem(ParseWindow(argv[0]), 100);
    const char* side = argv[1];
    const int rounds = static_cast<int>(ParseNumber(argv[2]));
    const int delay = static_cast<int>(ParseNumber(argv[3]));
    if (editor == nullptr) {
        std::fprintf(stderr, "no editor\n");
        return 1;
    }
    SendMessageA(editor, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    std::vector<double> wordKeys, lateKeys, toDisk;
    for (int round = 0; round < rounds; ++round) {
        FileStamp before;
        if (!ReadStamp(side, &before)) {
            std::fprintf(stderr, "cannot read %s\n", side);
            return 1;
        }
        for (const char* key = kIdleWord; *key != 0; ++key) {
            wordKeys.push_back(SendKey(editor, *key));
        }
        Stopwatch sinceLastKey;
        StartStopwatch(&sinceLastKey);
        if (round % 2 == 1) {
            const int offset = (round / 2 * kLateKeyStepMs) % kLateKeyWindowMs;
            while (ElapsedMs(sinceLastKey) < delay + offset) {
                Sleep(kPollIntervalMs);
            }
            lateKeys.push_back(SendKey(editor, '.'));
            StartStopwatch(&sinceLastKey);
        }
        FileStamp now = before;
        while (ReadStamp(side, &now) && SameStamp(now, before)) {
            if (ElapsedMs(sinceLastKey) > kSaveWaitLimitMs) {
                std::fprintf(stderr, "no save in round %d\n", round);
                return 1;
            }
            Sleep(kPollIntervalMs);
        }
        if (round % 2 == 0) {
            toDisk.push_back(ElapsedMs(sinceLastKey));
        } else {
            // A late key that came while the save ran is stored by a save of its own: let it
            // land before the next round reads the file's stamp.
            Sleep(static_cast<DWORD>(delay) * 2);
        }
    }
    std::printf("{");
    PrintList("word_keys_ms", wordKeys, false);
    PrintList("late_keys_ms", lateKeys, false);
    PrintList("to_disk_ms", toDisk, true);
    std::printf("}\n");
    return 0;
}

// ---- keys ----------------------------------------------------------------------------

static const WPARAM kTypedKey = 'a';

static int TypeKeys(int argc, char** argv)
{
    if (argc < 3) {
        return Usage();
    }
    HWND editor = GetDlgItem(ParseWindow(argv[0]), 100);
    const int count = static_cast<int>(ParseNumber(argv[1]));
    const DWORD pause = static_cast<DWORD>(ParseNumber(argv[2]));
    if (editor == nullptr) {
        std::fprintf(stderr, "no editor\n");
        return 1;
    }
    RECT client;
    GetClientRect(editor, &client);
    const LPARAM corner = MAKELPARAM(client.right - 1, client.bottom - 1);
    SendMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, corner);
    SendMessageA(editor, WM_LBUTTONUP, 0, corner);
    std::vector<double> keys;
    for (int i = 0; i < count; ++i) {
        Sleep(pause);
        keys.push_back(SendKey(editor, static_cast<char>(kTypedKey)));
    }
    std::printf("[");
    for (size_t i = 0; i < keys.size(); ++i) {
        std::printf("%s%.3f", i == 0 ? "" : ", ", keys[i]);
    }
    std::printf("]\n");
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        return Usage();
    }
    std::string command = argv[1];
    int restCount = argc - 2;
    char** rest = argv + 2;
    int result = 2;
    if (command == "launch") {
        result = Launch(restCount, rest);
    } else if (command == "launch-all") {
        result = LaunchAll(restCount, rest);
    } else if (command == "keys") {
        result = TypeKeys(restCount, rest);
    } else if (command == "run") {
        result = RunScript(restCount, rest);
    } else if (command == "post-wait") {
        result = PostAndWait(restCount, rest);
    } else if (command == "show") {
        result = Show(restCount, rest);
    } else if (command == "write-floor") {
        result = WriteFloor(restCount, rest);
    } else if (command == "idle-typing") {
        result = IdleTyping(restCount, rest);
    } else {
        result = Usage();
    }
    std::fflush(stdout);
    return result;
}
