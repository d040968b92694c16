// A Windows program for the wine tests, started in a terminal: it reads its
// console's modes and code pages, starts itself again on the same console to
// take raw mode and leave it one way (an uncaught exception, abort(), exit(),
// Ctrl+C, the end of the RawMode), then reads them again.
//   console_probe WAY          prints "before …", the child's "raw …" and "after …";
//                              status 0 when the console is as it was before
//   console_probe child WAY EVENT   the child: raw mode, EVENT set, then WAY
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/os/console.h"
#include "platform/os/raw_mode.h"

namespace {

struct ConsoleState {
    DWORD input = 0, output = 0;
    UINT inputCodePage = 0, outputCodePage = 0;
    bool operator==(const ConsoleState&) const = default;
};

ConsoleState stateNow() {
    ConsoleState state;
    ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &state.input);
    ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &state.output);
    state.inputCodePage = ::GetConsoleCP();
    state.outputCodePage = ::GetConsoleOutputCP();
    return state;
}

void print(const char* name, const ConsoleState& state) {
    std::printf("%s input=%lx output=%lx cp=%u outputcp=%u\n", name, state.input, state.output, state.inputCodePage,
                state.outputCodePage);
    std::fflush(stdout);
}

int child(const std::string& way, HANDLE ready) {
    platform::os::RawMode raw(platform::os::standardInput());
    // What a game might have changed of the screen meanwhile: given back too.
    DWORD output = 0;
    ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &output);
    ::SetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), output ^ ENABLE_WRAP_AT_EOL_OUTPUT);
    ::SetConsoleOutputCP(::GetConsoleOutputCP() == 65001 ? 437 : 65001);
    print(raw.active() ? "raw" : "not-raw", stateNow());
    ::SetEvent(ready);
    if (way == "throw") throw std::runtime_error("an exception nobody catches");
    if (way == "abort") std::abort();
    if (way == "exit") std::exit(0);
    if (way == "ctrl-c") ::Sleep(30000);  // until the parent's Ctrl+C ends it
    return 0;                            // "leave": the RawMode ends
}

int parent(const std::string& way) {
    const ConsoleState before = stateNow();
    print("before", before);
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE ready = ::CreateEventW(&inherited, TRUE, FALSE, nullptr);
    wchar_t program[MAX_PATH];
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(program) + L"\" child " + std::wstring(way.begin(), way.end()) + L" " +
                        std::to_wstring(reinterpret_cast<std::uintptr_t>(ready));
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process)) {
        std::printf("cannot start the child: %lu\n", ::GetLastError());
        return 2;
    }
    // Ctrl+C to every program on the console: the parent takes it as handled and goes on.
    if (way == "ctrl-c" && ::WaitForSingleObject(ready, 10000) == WAIT_OBJECT_0) {
        ::SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);
        ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    }
    if (::WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
        std::printf("the child did not end\n");
        ::TerminateProcess(process.hProcess, 9);
        return 2;
    }
    DWORD status = 0;
    ::GetExitCodeProcess(process.hProcess, &status);
    std::printf("child status=%lx\n", status);
    const ConsoleState after = stateNow();
    print("after", after);
    return after == before ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "child")
        return child(argv[2], reinterpret_cast<HANDLE>(std::strtoull(argv[3], nullptr, 10)));
    if (argc == 2) return parent(argv[1]);
    std::fprintf(stderr, "usage: console_probe leave|exit|throw|abort|ctrl-c\n");
    return 2;
}
