// Stands in for the Windows 9x screensaver password component: answers with ZT_PASSWORD_ANSWER ("1" correct,
// anything else cancelled) and counts its calls in ZT_PASSWORD_CALLS, both in the calling process's environment.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND window) {
    char text[32] = "0";
    GetEnvironmentVariableA("ZT_PASSWORD_CALLS", text, sizeof text);
    std::snprintf(text, sizeof text, "%d", std::atoi(text) + 1);
    SetEnvironmentVariableA("ZT_PASSWORD_CALLS", text);
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window)));
    SetEnvironmentVariableA("ZT_PASSWORD_WINDOW", text);
    char answer[8] = "";
    GetEnvironmentVariableA("ZT_PASSWORD_ANSWER", answer, sizeof answer);
    return answer[0] == '1';
}
