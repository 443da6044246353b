#include "addins/framework/file_dialog.h"

// The dialog's file-name buffer holds 256 characters with its terminator.
constexpr size_t kNameBuffer = 256;

bool file_dialog(IHostApplication* host, bool save, const char* title,
                 const std::string& directory, const char* filter, LONG flags,
                 std::string* name) {
  if (!host) return false;
  ComPtr<IStandInUser> user;
  if (FAILED(host->QueryInterface(IID_IStandInUser, user.out_void())) || !user) return false;
  // Names of files travel as UTF-8, the file system's form.
  BStr caption(title), filters(filter);
  BStr dir(bstr_from_utf8(directory)), file(bstr_from_utf8(*name));
  BStr chosen;
  LONG result = 2;  // IDCANCEL
  HRESULT hr = user->FileDialog(save ? VARIANT_TRUE : VARIANT_FALSE, caption.get(), dir.get(),
                                file.get(), filters.get(), flags, chosen.out(), &result);
  if (FAILED(hr) || result != 1) return false;
  std::string taken = utf8_from_bstr(chosen.get());
  // A name the buffer cannot hold is refused by the dialog, as a Cancel.
  if (taken.empty() || taken.size() >= kNameBuffer) return false;
  *name = taken;
  return true;
}
