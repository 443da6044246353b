#include "addins/netexport/save_dialog.h"

// The dialog's file-name buffer holds 256 characters with its terminator.
constexpr size_t kNameBuffer = 256;

bool save_files_as(IHostApplication* host, const std::string& directory, const char* filter,
                   std::string* name) {
  if (!host) return false;
  ComPtr<IStandInUser> user;
  if (FAILED(host->QueryInterface(IID_IStandInUser, user.out_void())) || !user) return false;
  // Names of files travel as UTF-8, the file system's form.
  BStr title("Save files as"), filters(filter);
  BStr dir(bstr_from_utf8(directory)), file(bstr_from_utf8(*name));
  BStr chosen;
  LONG result = 2;  // IDCANCEL
  HRESULT hr = user->FileDialog(VARIANT_TRUE, title.get(), dir.get(), file.get(), filters.get(),
                                OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                                chosen.out(), &result);
  if (FAILED(hr) || result != 1) return false;
  std::string taken = utf8_from_bstr(chosen.get());
  // A name the buffer cannot hold is refused by the dialog, as a Cancel.
  if (taken.empty() || taken.size() >= kNameBuffer) return false;
  *name = taken;
  return true;
}
