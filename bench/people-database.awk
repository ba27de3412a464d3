# A database file of N made-up people in the writer's own form, for the scripts that time the whole
# program: default settings, Windows-1251 names of two words, dates from the editor (the day and its
# time of day 0.9002295949), one in ten without a year. The same file from run to run.
#
#   awk -v n=PEOPLE -f bench/people-database.awk > "Kalvena Database v2.dat"
BEGIN {
  srand(20250315)
  printf "%d 20 4 0 1 0 0\r\n65535 255 65280 16776960 -16777215\r\n%c%c%c.jpg\r\n%c%c%c%c%c%c.mid\r\n",
         n, 212, 238, 237, 204, 243, 231, 251, 234, 224
  for (i = 1; i <= n; i++) {
    name = sprintf("%c", 192 + int(rand() * 32))
    for (k = 4 + int(rand() * 8); k > 0; k--) name = name sprintf("%c", 224 + int(rand() * 32))
    name = name " "
    for (k = 4 + int(rand() * 8); k > 0; k--) name = name sprintf("%c", 224 + int(rand() * 32))
    day = 11000 + int(rand() * 33000)
    d = day ""
    printf "%s %s.%s9002295949E+0004%s\r\n", name, substr(d, 1, 1), substr(d, 2, 4), (i % 10 == 0 ? " unknown" : "")
  }
}
