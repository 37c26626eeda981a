set output 'Timing5.svg
set terminal svg
set multiplot
set grid
set title "Clients duration"
set xlabel "audio cycles"
set ylabel "usec"
plot "/tmp/zorabo-bench-n64szF/profile.log" using 10 title "parec/44" with lines, "/tmp/zorabo-bench-n64szF/profile.log" using 18 title "Zorabo/48" with lines
unset multiplot
unset output
