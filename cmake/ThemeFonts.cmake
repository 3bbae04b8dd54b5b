# The app's four typefaces are files of the system's DejaVu package
# (scripts/setup.sh installs fonts-dejavu). The build finds them and names
# them to the code; nothing is copied into the repository.
set(_kol_dejavu_dirs /usr/share/fonts/truetype/dejavu /usr/share/fonts/TTF /usr/share/fonts/dejavu)
find_file(KOL_FONT_FILE_THIN DejaVuSans-ExtraLight.ttf PATHS ${_kol_dejavu_dirs} NO_DEFAULT_PATH REQUIRED)
find_file(KOL_FONT_FILE_MEDIUM DejaVuSans.ttf PATHS ${_kol_dejavu_dirs} NO_DEFAULT_PATH REQUIRED)
find_file(KOL_FONT_FILE_BOLD DejaVuSans-Bold.ttf PATHS ${_kol_dejavu_dirs} NO_DEFAULT_PATH REQUIRED)
find_file(KOL_FONT_FILE_MONOSPACED DejaVuSansMono.ttf PATHS ${_kol_dejavu_dirs} NO_DEFAULT_PATH REQUIRED)
