#pragma once

extern const wchar_t purchasePageUrl[];
extern const wchar_t productPageUrl[];
extern const wchar_t trialPageUrl[];

void showExitPrompts();
void showIdlePrompts();
