#pragma once
// The device's short toast message. No flow of the game calls it; on the desktop the platform's
// toast service shows the text for about two seconds (headless runs record it).

#include <string>

class ShowToast {
 public:
  // The message of the last toast.
  static std::string toastString;
  static void showToastMessage(const std::string& toastMsg);
};
